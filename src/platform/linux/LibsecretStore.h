#pragma once

#include "core/SecretStore.h"

struct _GCancellable;

namespace nubo {

// The freedesktop Secret Service (gnome-keyring, KWallet...) through libsecret.
// Items carry the attributes service = "com.nubo.mac" and account = the
// account name, and are matched by those two only, like generic passwords.
// The secret is kept byte for byte. Calls block and may come from any thread.
class LibsecretStore : public SecretStore {
public:
    LibsecretStore();
    ~LibsecretStore() override;
    LibsecretStore(const LibsecretStore&) = delete;
    LibsecretStore& operator=(const LibsecretStore&) = delete;

    Read read(const QString& account) override;
    Status write(const QString& account, const QByteArray& data) override;
    Status remove(const QString& account) override;
    // Cancelling a call dismisses its prompt through the Secret Service.
    void dismissCalls() override;

private:
    _GCancellable* m_cancel;   // every call's, cancelled once for good
};

}  // namespace nubo
