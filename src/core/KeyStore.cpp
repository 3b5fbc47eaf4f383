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

namespace nubo {

namespace {

// The one lock of the application: it guards the cache and is never held
// across a keyring call.
struct Cache {
    QMutex lock;
    QHash<QString, QString> values;
    QSet<QString> checked;
    QSet<QString> unreadable;   // accounts whose last read failed
    // Writes queued on the keyring's thread, by account: the value and the
    // number of the latest one, so an older write finishing does not clear it.
    struct Pending {
        QString value;
        quint64 number = 0;
    };
    QHash<QString, Pending> pending;
    quint64 writes = 0;
    SecretStore* backend = nullptr;
    // Answers on their way to the main thread, in the order the calls ran; kept
    // here rather than in the event queue so that the quit can still run them
    // once the event loop is over.
    QList<std::function<void()>> answers;
};

Cache& cache() {
    static Cache c;
    return c;
}

// One thread, so calls keep their order and never ask the user to unlock twice at once.
QThreadPool& keyringThread() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;   // outlives every static that could still queue a call
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

// Runs the answers that have arrived, in order; main thread.
void runAnswers() {
    auto& c = cache();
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
    auto& c = cache();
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
std::optional<KeyStore::Lookup> knownLocked(const Cache& c, const QString& account) {
    if (const auto pending = c.pending.constFind(account); pending != c.pending.constEnd())
        return pending->value.isEmpty() ? KeyStore::Lookup{SecretStore::Status::NotFound, {}}
                                        : KeyStore::Lookup{SecretStore::Status::Ok, pending->value};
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

}  // namespace

void KeyStore::setBackend(SecretStore* backend) {
    waitForBackground();   // queued calls belong to the old backend
    QMutexLocker locker(&cache().lock);
    cache().backend = backend;
    cache().values.clear();
    cache().checked.clear();
    cache().unreadable.clear();
    cache().pending.clear();
}

SecretStore* KeyStore::backend() {
    QMutexLocker locker(&cache().lock);
    return cache().backend;
}

void KeyStore::resetCache() {
    QMutexLocker locker(&cache().lock);
    cache().values.clear();
    cache().checked.clear();
    cache().unreadable.clear();
}

KeyStore::Lookup KeyStore::lookup(const QString& account) {
    auto& c = cache();
    SecretStore* store = nullptr;
    {
        QMutexLocker locker(&c.lock);
        if (auto known = knownLocked(c, account)) return std::move(*known);
        store = c.backend;
    }
    const SecretStore::Read read = store ? store->read(account) : SecretStore::Read{SecretStore::Status::Error, {}};
    if (read.status == SecretStore::Status::Error) {
        QMutexLocker locker(&c.lock);
        c.unreadable.insert(account);
        return {SecretStore::Status::Error, {}};
    }

    const std::optional<QString> text =
        read.status == SecretStore::Status::Ok ? decodeUtf8(read.data) : std::nullopt;
    QMutexLocker locker(&c.lock);
    c.checked.insert(account);
    c.unreadable.remove(account);
    if (!text) return {SecretStore::Status::NotFound, {}};
    c.values.insert(account, *text);
    return {SecretStore::Status::Ok, *text};
}

std::optional<QString> KeyStore::load(const QString& account) {
    Lookup found = lookup(account);
    if (found.status != SecretStore::Status::Ok) return std::nullopt;
    return found.value;
}

bool KeyStore::save(const QString& value, const QString& account) {
    auto& c = cache();
    SecretStore* store = backend();
    if (!store) return false;

    if (value.isEmpty()) {
        const SecretStore::Status status = store->remove(account);
        if (status == SecretStore::Status::Error) return false;   // the cache keeps what the keyring still has
        QMutexLocker locker(&c.lock);
        c.values.remove(account);
        c.checked.insert(account);
        c.unreadable.remove(account);
        return true;
    }

    if (store->write(account, value.toUtf8()) != SecretStore::Status::Ok) return false;
    QMutexLocker locker(&c.lock);
    c.values.insert(account, value);
    c.checked.insert(account);
    c.unreadable.remove(account);
    return true;
}

std::optional<KeyStore::Lookup> KeyStore::cached(const QString& account) {
    auto& c = cache();
    QMutexLocker locker(&c.lock);
    return knownLocked(c, account);
}

bool KeyStore::readFailed(const QString& account) {
    auto& c = cache();
    QMutexLocker locker(&c.lock);
    return c.unreadable.contains(account);
}

void KeyStore::lookupLater(const QString& account, QObject* context, std::function<void(Lookup)> done) {
    const QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    keyringThread().start([account, guard, hadContext, done = std::move(done)] {
        Lookup found = lookup(account);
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
    auto& c = cache();
    quint64 number = 0;
    {
        QMutexLocker locker(&c.lock);
        number = ++c.writes;
        c.pending.insert(account, {value, number});
    }
    const QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    keyringThread().start([value, account, number, guard, hadContext, done = std::move(done)] {
        const bool saved = save(value, account);
        {
            // A failed write leaves the cache with what the keyring still has.
            auto& c = cache();
            QMutexLocker locker(&c.lock);
            if (c.pending.value(account).number == number) c.pending.remove(account);
        }
        if (done) deliverToMainThread(guard, hadContext, [done, saved] { done(saved); });
    });
}

void KeyStore::afterQueuedCalls(QObject* context, std::function<void()> done) {
    const QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    // The keyring's one thread runs calls in order: this one runs after those before it.
    keyringThread().start([guard, hadContext, done = std::move(done)] { deliverToMainThread(guard, hadContext, done); });
}

bool KeyStore::waitForBackground(int timeoutMs) { return keyringThread().waitForDone(timeoutMs); }

bool KeyStore::finishBackground(int timeoutMs, const std::function<bool()>& giveUp) {
    // Short slices, so that a second signal to quit is heard at once.
    constexpr int sliceMs = 50;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const bool idle = keyringThread().waitForDone(int(std::min<qint64>(sliceMs, deadline.remainingTime())));
        runAnswers();
        // An answer may have queued another call (a read after a write).
        if (idle && keyringThread().waitForDone(0)) return true;
        if (deadline.hasExpired() || (giveUp && giveUp())) return false;
    }
}

QList<KeyStore::PendingWrite> KeyStore::pendingWrites() {
    auto& c = cache();
    QMutexLocker locker(&c.lock);
    QList<PendingWrite> writes;
    for (auto it = c.pending.cbegin(); it != c.pending.cend(); ++it)
        writes.append({it.key(), it->value.isEmpty()});
    return writes;
}

}  // namespace nubo
