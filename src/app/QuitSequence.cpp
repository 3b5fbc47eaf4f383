#include "app/QuitSequence.h"

#include "app/QuitSignals.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/ProcessExit.h"

#include <cstdio>

namespace nubo {

QuitSequence::QuitSequence(Defaults& defaults, DB& library) : m_defaults(defaults) {
    // The library may write some of its state into the settings.
    ProcessExit::setFlush([&defaults, &library] {
        library.flush();
        defaults.flush();
    });
}

QuitSequence::~QuitSequence() { ProcessExit::setFlush({}); }

bool QuitSequence::finish(const std::function<void()>& closeDown, int keyringWaitMs) {
    // The library goes with the objects; it lands its writes as it goes.
    ProcessExit::setFlush([&defaults = m_defaults] { defaults.flush(); });
    closeDown();
    const bool keyringDone = KeyStore::finishBackground(keyringWaitMs, &QuitSignals::repeated);
    m_defaults.flush();
    if (keyringDone) return true;
    // The account, never the secret.
    for (const KeyStore::PendingWrite& write : KeyStore::pendingWrites())
        std::fprintf(stderr, "Nubo: the system keyring did not answer in time: the key of account \"%s\" was not %s.\n",
                     qPrintable(write.account), write.removal ? "deleted" : "saved");
    return false;
}

}  // namespace nubo
