#pragma once

#include <QByteArray>
#include <QString>

namespace nubo {

// The system keyring: generic secrets of the service "com.nubo.mac", one per
// account name. A read that fails (no keyring service, a locked keyring) is an
// error, never "no item".
class SecretStore {
public:
    enum class Status { Ok, NotFound, Error };
    struct Read {
        Status status = Status::Error;
        QByteArray data;
    };

    static inline const QString service = QStringLiteral("com.nubo.mac");

    virtual ~SecretStore() = default;
    virtual Read read(const QString& account) = 0;
    // Replaces the account's secret, or adds it when there is none.
    virtual Status write(const QString& account, const QByteArray& data) = 0;
    // NotFound when there was nothing to delete.
    virtual Status remove(const QString& account) = 0;
    // From any thread: the call waiting on the keyring now ends with an error,
    // its unlock prompt leaving the screen, and so does every later call. For
    // the quit. A keyring that cannot be interrupted ignores it.
    virtual void dismissCalls() {}
};

}  // namespace nubo
