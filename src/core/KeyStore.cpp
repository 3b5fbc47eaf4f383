#include "core/KeyStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QStringDecoder>
#include <QThreadPool>

#include <algorithm>
#include <future>

namespace nubo {

namespace {

// The keyring's thread and everything it touches. Made on first use and never
// destroyed: a call that waits for an unlock prompt may still be running while
// the process ends, and nothing it touches may go before it has stopped. The
// application object, which the answers are posted to, stops the calls as it
// goes (stopCalls()).
struct Keyring {
    // The one lock of the application: it guards the cache and is never held
    // across a keyring call.
    QMutex lock;
    QHash<QString, QString> values;
    QSet<QString> checked;
    QSet<QString> unreadable;   // accounts whose last read failed
    // Who hears how a write ended: `done` on the main thread, unless
    // `context` went meanwhile. `owner` only tells callers apart.
    struct Answer {
        QPointer<QObject> context;
        const QObject* owner = nullptr;
        std::function<void(bool)> done;
    };
    // One account's writes, as one: at most one asking the keyring and at most
    // one waiting behind it, which the newest value replaces. Kept until the
    // last of them has answered.
    struct Writes {
        std::optional<QString> running;
        std::optional<QString> waiting;
        QList<Answer> waitingAnswers;
        QString newest() const { return waiting ? *waiting : running.value_or(QString()); }
    };
    QHash<QString, Writes> writing;
    // Every call queued on the keyring's thread has a number, in order. When a
    // call there fails (the unlock prompt was cancelled), the reads numbered up
    // to `failedThrough` were queued while it was asking: they take its answer
    // instead of prompting again. The next answer the keyring gives clears it.
    quint64 queued = 0;
    quint64 failedThrough = 0;
    SecretStore* backend = nullptr;
    // Answers on their way to the main thread, in the order the calls ran; kept
    // here rather than in the event queue so that the quit can still run them
    // once the event loop is over.
    QList<std::function<void()>> answers;
    // One thread, so calls keep their order and never ask the user to unlock twice at once.
    QThreadPool thread;
};

void stopCalls();

Keyring& keyring() {
    static Keyring* const made = [] {
        auto* k = new Keyring;
        k->thread.setMaxThreadCount(1);
        qAddPostRoutine(stopCalls);
        return k;
    }();
    return *made;
}

// The application object is going: the calls not started yet are dropped and
// the running one is waited for, so that no answer is posted to it as it goes.
// The application's own quit has finished its calls by now, or ended the
// process without destructors.
void stopCalls() {
    Keyring& k = keyring();
    k.thread.clear();
    k.thread.waitForDone();
}

// The number of the call running on this thread: nonzero on the keyring's
// thread only, while a call runs there.
thread_local quint64 runningCall = 0;

// Queues `call` on the keyring's thread with its number.
template <class Call>
void queueCall(Call call) {
    Keyring& k = keyring();
    const QMutexLocker locker(&k.lock);
    const quint64 number = ++k.queued;
    k.thread.start([number, call = std::move(call)]() mutable {
        runningCall = number;
        call(number);
        runningCall = 0;
    });
}

// `call`'s answer, asked with its number on the keyring's thread: at once from
// a call running there, else in its turn while the caller waits.
template <class Result, class Call>
Result inTurn(Call call, Result dropped) {
    if (runningCall != 0) return call(runningCall);
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> answer = promise->get_future();
    queueCall([promise, call = std::move(call)](quint64 number) { promise->set_value(call(number)); });
    try {
        return answer.get();
    } catch (const std::future_error&) {
        return dropped;   // the application went before its turn came
    }
}

// Runs the answers that have arrived, in order; main thread.
void runAnswers() {
    Keyring& c = keyring();
    for (;;) {
        QList<std::function<void()>> ready;
        {
            QMutexLocker locker(&c.lock);
            ready.swap(c.answers);
        }
        if (ready.isEmpty()) return;
        for (auto& answer : ready) answer();
    }
}

// Runs `deliver` on the main thread, unless `context` went away meanwhile.
template <class Deliver>
void deliverToMainThread(const QPointer<QObject>& context, bool hadContext, Deliver deliver) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    Keyring& c = keyring();
    {
        QMutexLocker locker(&c.lock);
        c.answers.append([context, hadContext, deliver = std::move(deliver)]() mutable {
            if (hadContext && !context) return;
            deliver();
        });
    }
    QMetaObject::invokeMethod(app, [] { runAnswers(); }, Qt::QueuedConnection);
}

// What is known of `account` without asking the keyring (a write on its way
// first, then the cache); `c.lock` is held.
std::optional<KeyStore::Lookup> knownLocked(const Keyring& c, const QString& account) {
    if (const auto writes = c.writing.constFind(account); writes != c.writing.constEnd()) {
        const QString value = writes->newest();
        return value.isEmpty() ? KeyStore::Lookup{SecretStore::Status::NotFound, {}}
                               : KeyStore::Lookup{SecretStore::Status::Ok, value};
    }
    if (!c.checked.contains(account)) return std::nullopt;
    const auto it = c.values.constFind(account);
    if (it == c.values.constEnd()) return KeyStore::Lookup{SecretStore::Status::NotFound, {}};
    return KeyStore::Lookup{SecretStore::Status::Ok, *it};
}

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// lookup() as the call numbered `number` on the keyring's thread.
KeyStore::Lookup readKey(const QString& account, quint64 number) {
    Keyring& c = keyring();
    SecretStore* store = nullptr;
    {
        QMutexLocker locker(&c.lock);
        if (auto known = knownLocked(c, account)) return std::move(*known);
        if (number <= c.failedThrough) {
            // Queued while the call before it was prompting: the user has answered already.
            c.unreadable.insert(account);
            return {SecretStore::Status::Error, {}};
        }
        store = c.backend;
    }
    const SecretStore::Read read = store ? store->read(account) : SecretStore::Read{SecretStore::Status::Error, {}};
    if (read.status == SecretStore::Status::Error) {
        QMutexLocker locker(&c.lock);
        c.unreadable.insert(account);
        c.failedThrough = c.queued;
        return {SecretStore::Status::Error, {}};
    }

    const std::optional<QString> text =
        read.status == SecretStore::Status::Ok ? decodeUtf8(read.data) : std::nullopt;
    QMutexLocker locker(&c.lock);
    c.failedThrough = 0;
    c.checked.insert(account);
    c.unreadable.remove(account);
    if (!text) return {SecretStore::Status::NotFound, {}};
    c.values.insert(account, *text);
    return {SecretStore::Status::Ok, *text};
}

// save() as the call numbered `number` on the keyring's thread. A write asks
// the keyring even behind a failed call: it is what the user chose to do.
bool writeKey(const QString& value, const QString& account, quint64 number) {
    Keyring& c = keyring();
    SecretStore* store = nullptr;
    {
        QMutexLocker locker(&c.lock);
        store = c.backend;
    }
    if (!store) return false;

    const bool removal = value.isEmpty();
    const SecretStore::Status status = removal ? store->remove(account) : store->write(account, value.toUtf8());
    QMutexLocker locker(&c.lock);
    // A failed removal leaves the cache with what the keyring still has.
    if (status == SecretStore::Status::Error || (!removal && status != SecretStore::Status::Ok)) {
        c.failedThrough = c.queued;
        return false;
    }
    c.failedThrough = 0;
    if (removal) c.values.remove(account);
    else c.values.insert(account, value);
    c.checked.insert(account);
    c.unreadable.remove(account);
    return true;
}

// Adds `answer` to those of one write. An owner that asked again hears only
// its newest answer: one action, one message.
void addAnswer(QList<Keyring::Answer>& answers, Keyring::Answer answer) {
    if (!answer.done) return;
    if (answer.owner)
        answers.removeIf([&](const Keyring::Answer& earlier) { return earlier.owner == answer.owner; });
    answers.append(std::move(answer));
}

// The waiting write of `account` as the call numbered `number`: nothing when
// an earlier turn took it, or a refusal dropped it.
void runWaitingWrite(const QString& account, quint64 number) {
    Keyring& c = keyring();
    QString value;
    QList<Keyring::Answer> answers;
    {
        QMutexLocker locker(&c.lock);
        const auto writes = c.writing.find(account);
        if (writes == c.writing.end() || !writes->waiting) return;
        value = *std::exchange(writes->waiting, std::nullopt);
        answers = std::exchange(writes->waitingAnswers, {});
        writes->running = value;
    }
    const bool saved = writeKey(value, account, number);
    {
        QMutexLocker locker(&c.lock);
        if (const auto writes = c.writing.find(account); writes != c.writing.end()) {
            writes->running.reset();
            // The user has just refused the keyring this key (cancelled its unlock
            // prompt): what was typed behind it is not asked again, and is told
            // in the same answer. Their next edit asks anew.
            if (!saved && writes->waiting) {
                for (Keyring::Answer& answer : writes->waitingAnswers) addAnswer(answers, std::move(answer));
                writes->waiting.reset();
                writes->waitingAnswers.clear();
            }
            if (!writes->waiting) c.writing.erase(writes);
        }
    }
    if (answers.isEmpty()) return;
    deliverToMainThread({}, false, [answers = std::move(answers), saved] {
        for (const Keyring::Answer& answer : answers)
            if (!answer.owner || answer.context) answer.done(saved);
    });
}

}  // namespace

void KeyStore::setBackend(SecretStore* backend) {
    waitForBackground();   // queued calls belong to the old backend
    QMutexLocker locker(&keyring().lock);
    keyring().backend = backend;
    keyring().values.clear();
    keyring().checked.clear();
    keyring().unreadable.clear();
    keyring().writing.clear();
    keyring().failedThrough = 0;
}

SecretStore* KeyStore::backend() {
    QMutexLocker locker(&keyring().lock);
    return keyring().backend;
}

void KeyStore::resetCache() {
    QMutexLocker locker(&keyring().lock);
    keyring().values.clear();
    keyring().checked.clear();
    keyring().unreadable.clear();
    keyring().failedThrough = 0;
}

KeyStore::Lookup KeyStore::lookup(const QString& account) {
    return inTurn([account](quint64 number) { return readKey(account, number); },
                  Lookup{SecretStore::Status::Error, {}});
}

std::optional<QString> KeyStore::load(const QString& account) {
    Lookup found = lookup(account);
    if (found.status != SecretStore::Status::Ok) return std::nullopt;
    return found.value;
}

bool KeyStore::save(const QString& value, const QString& account) {
    return inTurn([value, account](quint64 number) { return writeKey(value, account, number); }, false);
}

std::optional<KeyStore::Lookup> KeyStore::cached(const QString& account) {
    Keyring& c = keyring();
    QMutexLocker locker(&c.lock);
    return knownLocked(c, account);
}

bool KeyStore::readFailed(const QString& account) {
    Keyring& c = keyring();
    QMutexLocker locker(&c.lock);
    return c.unreadable.contains(account);
}

void KeyStore::lookupLater(const QString& account, QObject* context, std::function<void(Lookup)> done) {
    const QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    queueCall([account, guard, hadContext, done = std::move(done)](quint64 call) {
        Lookup found = readKey(account, call);
        if (done)
            deliverToMainThread(guard, hadContext, [done, found = std::move(found)] { done(found); });
    });
}

bool KeyStore::lookupCachedOrLater(const QString& account, QObject* context, std::function<void(Lookup)> done) {
    if (auto known = cached(account)) {
        done(std::move(*known));
        return true;
    }
    lookupLater(account, context, std::move(done));
    return false;
}

void KeyStore::saveLater(const QString& value, const QString& account, QObject* context,
                         std::function<void(bool)> done) {
    Keyring& c = keyring();
    {
        QMutexLocker locker(&c.lock);
        Keyring::Writes& writes = c.writing[account];
        addAnswer(writes.waitingAnswers, {context, context, std::move(done)});
        // A write already waiting in line takes the newer value in its place.
        if (std::exchange(writes.waiting, value)) return;
    }
    queueCall([account](quint64 call) { runWaitingWrite(account, call); });
}

void KeyStore::afterQueuedCalls(QObject* context, std::function<void()> done) {
    // The keyring's one thread runs calls in order: this one runs after those before it.
    queueWork(context, [] {}, std::move(done));
}

void KeyStore::queueWork(QObject* context, std::function<void()> work, std::function<void()> done) {
    const QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    queueCall([guard, hadContext, work = std::move(work), done = std::move(done)](quint64) {
        work();
        deliverToMainThread(guard, hadContext, done);
    });
}

bool KeyStore::waitForBackground(int timeoutMs) { return keyring().thread.waitForDone(timeoutMs); }

bool KeyStore::finishBackground(int timeoutMs, const std::function<bool()>& giveUp) {
    // Short slices, so that a second signal to quit is heard at once.
    constexpr int sliceMs = 50;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const bool idle = keyring().thread.waitForDone(int(std::min<qint64>(sliceMs, deadline.remainingTime())));
        runAnswers();
        // An answer may have queued another call (a read after a write).
        if (idle && keyring().thread.waitForDone(0)) return true;
        if (deadline.hasExpired() || (giveUp && giveUp())) return false;
    }
}

void KeyStore::dismissCalls() {
    if (SecretStore* store = backend()) store->dismissCalls();
}

QList<KeyStore::PendingWrite> KeyStore::pendingWrites() {
    Keyring& c = keyring();
    QMutexLocker locker(&c.lock);
    QList<PendingWrite> writes;
    for (auto it = c.writing.cbegin(); it != c.writing.cend(); ++it)
        writes.append({it.key(), it->newest().isEmpty()});
    return writes;
}

}  // namespace nubo
