#include "platform/linux/LibsecretStore.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <optional>

namespace nubo {

namespace {

// Matching ignores the schema name so that items written by other tools with
// the same service and account (secret-tool, a migration) are found too.
const SecretSchema& schema() {
    static const SecretSchema s = {
        "com.nubo.mac",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SecretSchemaAttributeType(0)},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return s;
}

struct ErrorGuard {
    GError* error = nullptr;
    ~ErrorGuard() {
        if (error) g_error_free(error);
    }
};

// Whether the keyring holds an item of `account`, locked or not; nothing when
// it cannot say. The search never asks to unlock, so it tells a true miss from
// an unlock prompt the user dismissed, which libsecret answers as if nothing
// matched: no value, no item removed, and no error.
std::optional<bool> itemStored(const QByteArray& service, const QByteArray& account, GCancellable* cancel) {
    ErrorGuard guard;
    GList* items = secret_password_search_sync(&schema(), SECRET_SEARCH_NONE, cancel, &guard.error, "service",
                                               service.constData(), "account", account.constData(), nullptr);
    const bool found = items != nullptr;
    g_list_free_full(items, g_object_unref);
    if (guard.error) return std::nullopt;
    return found;
}

// What a call that found nothing to read or remove means: a miss only when no
// such item is stored.
SecretStore::Status missOrLocked(const QByteArray& service, const QByteArray& account, GCancellable* cancel) {
    const std::optional<bool> stored = itemStored(service, account, cancel);
    return stored && !*stored ? SecretStore::Status::NotFound : SecretStore::Status::Error;
}

}  // namespace

LibsecretStore::LibsecretStore() : m_cancel(g_cancellable_new()) {}

LibsecretStore::~LibsecretStore() { g_object_unref(m_cancel); }

void LibsecretStore::dismissCalls() { g_cancellable_cancel(m_cancel); }

SecretStore::Read LibsecretStore::read(const QString& account) {
    const QByteArray service = SecretStore::service.toUtf8();
    const QByteArray name = account.toUtf8();
    ErrorGuard guard;
    SecretValue* value = secret_password_lookup_binary_sync(&schema(), m_cancel, &guard.error,
                                                            "service", service.constData(),
                                                            "account", name.constData(), nullptr);
    // An error (no bus, no keyring daemon, a locked keyring) is never "not found".
    if (guard.error) {
        if (value) secret_value_unref(value);
        return {Status::Error, {}};
    }
    if (!value) return {missOrLocked(service, name, m_cancel), {}};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    Read result{Status::Ok, QByteArray(bytes, qsizetype(length))};
    secret_value_unref(value);
    return result;
}

SecretStore::Status LibsecretStore::write(const QString& account, const QByteArray& data) {
    const QByteArray service = SecretStore::service.toUtf8();
    const QByteArray name = account.toUtf8();
    const QByteArray label = QStringLiteral("Nubo: %1").arg(account).toUtf8();
    SecretValue* value = secret_value_new(data.constData(), gssize(data.size()), "text/plain");
    ErrorGuard guard;
    // Storing with the same attributes replaces the existing item's secret.
    const gboolean stored = secret_password_store_binary_sync(
        &schema(), SECRET_COLLECTION_DEFAULT, label.constData(), value, m_cancel, &guard.error,
        "service", service.constData(), "account", name.constData(), nullptr);
    secret_value_unref(value);
    return stored && !guard.error ? Status::Ok : Status::Error;
}

SecretStore::Status LibsecretStore::remove(const QString& account) {
    const QByteArray service = SecretStore::service.toUtf8();
    const QByteArray name = account.toUtf8();
    ErrorGuard guard;
    const gboolean removed = secret_password_clear_sync(&schema(), m_cancel, &guard.error,
                                                        "service", service.constData(),
                                                        "account", name.constData(), nullptr);
    if (guard.error) return Status::Error;
    return removed ? Status::Ok : missOrLocked(service, name, m_cancel);
}

}  // namespace nubo
