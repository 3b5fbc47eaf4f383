#pragma once

#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "support/TestTime.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>

namespace nubo::test {

// A key field typed into while the keyring is locked. `type` types a piece of
// the key into the field and lets its write go, as a pause in the typing does.
// The keyring is let go at the end, so a failed test leaves no call waiting.
class LockedKeyField {
public:
    LockedKeyField(MemorySecretStore& keyring, std::function<void(const QString&)> type)
        : m_keyring(keyring), m_type(std::move(type)) {
        m_keyring.hold();
    }
    ~LockedKeyField() { m_keyring.release(); }
    LockedKeyField(const LockedKeyField&) = delete;
    LockedKeyField& operator=(const LockedKeyField&) = delete;

    // The first piece's write opens the unlock prompt, the others are typed
    // while it is open, then the user cancels it. False when the keyring is
    // still asked afterwards: another prompt opened.
    bool typeAndCancel(const QStringList& pieces) {
        const int before = m_keyring.prompts;
        m_type(pieces.front());
        if (!waitFor([&] { return m_keyring.prompts > before && m_keyring.waiting > 0; })) return false;
        for (qsizetype i = 1; i < pieces.size(); ++i) m_type(pieces[i]);
        m_keyring.cancel();
        return settled();
    }
    // The user's next edit opens a new prompt, which they answer by unlocking.
    bool typeAndUnlock(const QString& piece) {
        const int before = m_keyring.prompts;
        m_type(piece);
        if (!waitFor([&] { return m_keyring.prompts > before && m_keyring.waiting > 0; })) return false;
        m_keyring.release();
        return settled();
    }

private:
    // Every call has answered, and its answer reached the main thread.
    static bool settled() {
        const bool idle = KeyStore::waitForBackground(scaledMs(5000));
        QCoreApplication::processEvents();
        return idle;
    }

    MemorySecretStore& m_keyring;
    std::function<void(const QString&)> m_type;
};

}  // namespace nubo::test
