#pragma once

#include "core/SecretStore.h"

#include <QHash>

namespace nubo {

// An in-memory keyring for tests; `failing` makes every call an error.
class MemorySecretStore : public SecretStore {
public:
    QHash<QString, QByteArray> items;
    bool failing = false;
    int reads = 0;

    Read read(const QString& account) override {
        ++reads;
        if (failing) return {Status::Error, {}};
        const auto it = items.constFind(account);
        if (it == items.constEnd()) return {Status::NotFound, {}};
        return {Status::Ok, *it};
    }
    Status write(const QString& account, const QByteArray& data) override {
        if (failing) return Status::Error;
        items.insert(account, data);
        return Status::Ok;
    }
    Status remove(const QString& account) override {
        if (failing) return Status::Error;
        return items.remove(account) ? Status::Ok : Status::NotFound;
    }
};

}  // namespace nubo
