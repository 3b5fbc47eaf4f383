#pragma once

// The desktop's real keyring (a private gnome-keyring) in the states a user
// meets: locked, and taking a while to answer its unlock prompt.

#include "platform/linux/LibsecretStore.h"
#include "support/TestTime.h"

#include <QProcess>
#include <QStringList>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace nubo::test {

// Runs secret-tool (the Secret Service's own command-line client) so the
// items are checked by something other than the code under test.
inline QByteArray secretTool(const QStringList& arguments, const QByteArray& input = {}, int* exitCode = nullptr) {
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    if (!tool.waitForStarted(scaledMs(5000))) return {};
    tool.write(input);
    tool.closeWriteChannel();
    tool.waitForFinished(scaledMs(15000));
    if (exitCode) *exitCode = tool.exitCode();
    return tool.readAllStandardOutput();
}

inline QStringList attributes(const QString& account) {
    return {QStringLiteral("service"), QStringLiteral("com.nubo.mac"), QStringLiteral("account"), account};
}

inline int itemCount(const QString& account) {
    const QByteArray out = secretTool(QStringList{QStringLiteral("search"), QStringLiteral("--all")} +
                                      attributes(account));
    return int(out.count("\nlabel = ") + (out.startsWith("label = ") ? 1 : 0));
}


// Locks the default keyring, as a session does after a while or at a lock of
// the screen; locking asks nothing of the user.
inline bool lockKeyring() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    SecretCollection* keyring =
        service ? secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error)
                : nullptr;
    GList* objects = keyring ? g_list_append(nullptr, keyring) : nullptr;
    const bool locked = objects && secret_service_lock_sync(service, objects, nullptr, nullptr, &error) >= 0 && !error;
    g_list_free(objects);
    if (keyring) g_object_unref(keyring);
    if (service) g_object_unref(service);
    if (error) g_error_free(error);
    return locked;
}

// The desktop's keyring, counting the reads that reach it and the calls it
// fails (on a locked keyring, each one an unlock prompt the user met); the
// first read waits for let() before it goes on, as the user takes a while to answer.
class HeldKeyring : public LibsecretStore {
public:
    std::atomic<int> reads = 0;
    std::atomic<int> failures = 0;
    std::atomic<bool> waiting = false;

    void let() {
        {
            std::lock_guard lock(m_lock);
            m_let = true;
        }
        m_go.notify_all();
    }
    Read read(const QString& account) override {
        {
            std::unique_lock lock(m_lock);
            waiting = true;
            m_go.wait(lock, [this] { return m_let; });
            waiting = false;
        }
        ++reads;
        return counted(LibsecretStore::read(account));
    }
    Status write(const QString& account, const QByteArray& data) override {
        return counted(LibsecretStore::write(account, data));
    }
    Status remove(const QString& account) override { return counted(LibsecretStore::remove(account)); }

private:
    Read counted(Read read) {
        counted(read.status);
        return read;
    }
    Status counted(Status status) {
        if (status == Status::Error) ++failures;
        return status;
    }

    std::mutex m_lock;
    std::condition_variable m_go;
    bool m_let = false;
};

}  // namespace nubo::test
