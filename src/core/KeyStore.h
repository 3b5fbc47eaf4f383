#pragma once

#include "core/SecretStore.h"

#include <QString>

#include <optional>

namespace nubo {

// The application's secrets in the system keyring, with a process-wide cache:
// after the first look-up of an account (hit or miss) reads never touch the
// keyring again. Read errors are not remembered, so a keyring that comes back
// later is asked again. Safe to call from any thread.
class KeyStore {
public:
    struct Lookup {
        SecretStore::Status status = SecretStore::Status::Error;
        QString value;
    };

    // The keyring behind the store; not owned. Null makes every call fail.
    static void setBackend(SecretStore* backend);
    static SecretStore* backend();
    // Forgets every cached value (tests, and a change of backend).
    static void resetCache();

    static std::optional<QString> load(const QString& account);
    // Like load(), but tells a keyring error apart from "no item".
    static Lookup lookup(const QString& account);
    // Stores `value`, or deletes the item when it is empty. True on success
    // (deleting an item that does not exist succeeds).
    static bool save(const QString& value, const QString& account);
};

}  // namespace nubo
