#pragma once

#include "core/SecretStore.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace nubo {

// The application's secrets in the system keyring, with a process-wide cache:
// after the first look-up of an account (hit or miss) reads never touch the
// keyring again. Read errors are not cached, so a keyring that comes back
// later is asked again; readFailed() tells them from a key not read yet. Safe
// to call from any thread.
//
// A keyring call may wait for the user to answer an unlock prompt, so the main
// thread never makes one: it reads the cache, and otherwise goes through the
// background calls, which run one at a time and in order on the keyring's own
// thread (a read queued after a write sees it). Every call reaches the keyring
// from that thread, so two prompts are never open at once. A read queued while
// the call before it was asking the keyring takes that call's failure (its
// unlock prompt cancelled) instead of prompting again: one user action meets
// one prompt.
class KeyStore {
public:
    // What a key field shows while its key is on its way from the keyring.
    static inline const QString loadingPlaceholder = QStringLiteral("Loading key\u2026");

    struct Lookup {
        SecretStore::Status status = SecretStore::Status::Error;
        QString value;
    };

    // The keyring behind the store; not owned. Null makes every call fail.
    static void setBackend(SecretStore* backend);
    static SecretStore* backend();
    // Forgets every cached value (tests, and a change of backend).
    static void resetCache();

    // These three block until the keyring has answered: inside runLater()'s
    // work they ask it at once, elsewhere they wait for their turn on its thread.
    static std::optional<QString> load(const QString& account);
    // Like load(), but tells a keyring error apart from "no item".
    static Lookup lookup(const QString& account);
    // Stores `value`, or deletes the item when it is empty. True on success
    // (deleting an item that does not exist succeeds).
    static bool save(const QString& value, const QString& account);

    // What a look-up would answer without asking the keyring: the cached value
    // or miss, or a write still on its way. Nothing when the keyring must be asked.
    static std::optional<Lookup> cached(const QString& account);
    // Whether the last read of `account` failed (a locked keyring, its unlock
    // prompt cancelled, no keyring) and nothing has given or stored the key
    // since: a key that may well exist, not a missing one. cached() still
    // answers nothing then, so the keyring is asked again.
    static bool readFailed(const QString& account);
    // lookup() and save() on the keyring's thread. `done` runs on the main
    // thread afterwards, and not at all once `context` is gone.
    static void lookupLater(const QString& account, QObject* context, std::function<void(Lookup)> done);
    // `done` at once with what is cached (true), else lookupLater() (false).
    static bool lookupCachedOrLater(const QString& account, QObject* context, std::function<void(Lookup)> done);
    // The writes of one account go as one: while one asks the keyring, the
    // newest value waits behind it in place of any before it, and is written
    // next once the keyring has said yes. When it says no (its unlock prompt
    // cancelled), the waiting value is not asked again: only a later call is.
    // Every `done` runs, with the answer of the write that carried or dropped
    // its value; a context that asked several times hears only its newest.
    static void saveLater(const QString& value, const QString& account, QObject* context = nullptr,
                          std::function<void(bool)> done = {});
    // `work` on the keyring's thread in its turn, as one action: its lookup()s
    // and save()s ask the keyring there, and once one of them has failed (the
    // unlock prompt cancelled) its later reads take that failure instead of
    // prompting again. `done` gets the result on the main thread, and not at
    // all once `context` is gone. `work` may also run at the quit, after the
    // windows have gone: it touches only what it holds.
    template <class Result>
    static void runLater(QObject* context, std::function<Result()> work, std::function<void(Result)> done) {
        auto result = std::make_shared<std::optional<Result>>();
        queueWork(context, [work = std::move(work), result] { result->emplace(work()); },
                  [done = std::move(done), result] { done(std::move(**result)); });
    }
    // `done` on the main thread once every call queued so far has answered (an
    // unlock prompt open now has been answered), and not at all once `context`
    // is gone. Asks the keyring nothing itself.
    static void afterQueuedCalls(QObject* context, std::function<void()> done);
    // Blocks until every background call has run (the backend is about to go),
    // or for `timeoutMs` at most; false when calls are still waiting then.
    // Their answers stay for the main thread's event loop.
    static bool waitForBackground(int timeoutMs = -1);

    // A write queued on the keyring's thread that has not reached the keyring yet.
    struct PendingWrite {
        QString account;
        bool removal = false;   // the key was to be deleted
    };
    // The quit: waits until every background call has run and runs their
    // answers here on the main thread, the event loop being over. Gives up after
    // `timeoutMs`, or as soon as `giveUp` says so, since an unlock prompt may
    // never be answered; false then.
    static bool finishBackground(int timeoutMs, const std::function<bool()>& giveUp = {});
    static QList<PendingWrite> pendingWrites();
    // The quit: ends the call waiting on the keyring (its unlock prompt leaves
    // the screen) and fails every later one at once, so the keyring's thread
    // stops. A backend that cannot do so goes on.
    static void dismissCalls();

private:
    static void queueWork(QObject* context, std::function<void()> work, std::function<void()> done);
};

}  // namespace nubo
