#include "core/KeyStore.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringDecoder>

namespace nubo {

namespace {

// The one lock of the application: it guards the cache and is never held
// across a keyring call.
struct Cache {
    QMutex lock;
    QHash<QString, QString> values;
    QSet<QString> checked;
    SecretStore* backend = nullptr;
};

Cache& cache() {
    static Cache c;
    return c;
}

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

void KeyStore::setBackend(SecretStore* backend) {
    QMutexLocker locker(&cache().lock);
    cache().backend = backend;
    cache().values.clear();
    cache().checked.clear();
}

SecretStore* KeyStore::backend() {
    QMutexLocker locker(&cache().lock);
    return cache().backend;
}

void KeyStore::resetCache() {
    QMutexLocker locker(&cache().lock);
    cache().values.clear();
    cache().checked.clear();
}

KeyStore::Lookup KeyStore::lookup(const QString& account) {
    auto& c = cache();
    SecretStore* store = nullptr;
    {
        QMutexLocker locker(&c.lock);
        if (c.checked.contains(account)) {
            const auto it = c.values.constFind(account);
            if (it == c.values.constEnd()) return {SecretStore::Status::NotFound, {}};
            return {SecretStore::Status::Ok, *it};
        }
        store = c.backend;
    }
    if (!store) return {SecretStore::Status::Error, {}};

    const SecretStore::Read read = store->read(account);
    if (read.status == SecretStore::Status::Error) return {SecretStore::Status::Error, {}};

    const std::optional<QString> text =
        read.status == SecretStore::Status::Ok ? decodeUtf8(read.data) : std::nullopt;
    QMutexLocker locker(&c.lock);
    c.checked.insert(account);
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
        return true;
    }

    if (store->write(account, value.toUtf8()) != SecretStore::Status::Ok) return false;
    QMutexLocker locker(&c.lock);
    c.values.insert(account, value);
    c.checked.insert(account);
    return true;
}

}  // namespace nubo
