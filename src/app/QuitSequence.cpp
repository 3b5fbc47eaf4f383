#include "app/QuitSequence.h"

#include "app/QuitSignals.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/HeldWrite.h"
#include "core/KeyStore.h"
#include "core/RunningWrite.h"
#include "marketplace/MarketplaceStore.h"

#include <cstdio>

namespace nubo {

namespace {

// The account, never the secret.
void nameUnsavedKeys() {
    for (const KeyStore::PendingWrite& write : KeyStore::pendingWrites())
        std::fprintf(stderr, "Nubo: the system keyring did not answer in time: the key of account \"%s\" was not %s.\n",
                     qPrintable(write.account), write.removal ? "deleted" : "saved");
}

// The calls still waiting on the keyring end: their unlock prompt leaves the
// screen with the program. The keys they held are named first.
void dismissKeyring() {
    nameUnsavedKeys();
    KeyStore::dismissCalls();
}

// The keys already on their way to the keyring, on a way out that may not
// touch the windows: their answers are not run, since pages and widgets may
// still be on a display that has gone.
void landKeys() {
    if (KeyStore::waitForBackground(QuitSequence::keyringExitBoundMs)) return;
    dismissKeyring();
    KeyStore::waitForBackground(QuitSequence::dismissBoundMs);
}

}  // namespace

QuitSequence::QuitSequence(Defaults& defaults, DB& library, MarketplaceStore* listings) : m_defaults(defaults) {
    // The library may write some of its state into the settings.
    ProcessExit::setFlush([&defaults, &library, listings] {
        RunningWrite::finishAll();
        HeldWrite::writeAll();
        library.finishWrites();
        if (listings) listings->finishWrites();
        defaults.flush();
        landKeys();
    });
}

QuitSequence::~QuitSequence() { ProcessExit::setFlush({}); }

bool QuitSequence::finish(const std::function<void()>& closeDown, int keyringWaitMs) {
    // The library goes with the objects; it lands its writes as it goes.
    ProcessExit::setFlush([&defaults = m_defaults] {
        RunningWrite::finishAll();
        HeldWrite::writeAll();
        defaults.flush();
        landKeys();
    });
    // The copies and exports under way end, or stop and are named, before
    // the objects that wait for them go.
    RunningWrite::finishAll();
    // What the pages still hold back goes on its way while they are all there.
    HeldWrite::writeAll();
    closeDown();
    bool keyringDone = KeyStore::finishBackground(keyringWaitMs, &QuitSignals::repeated);
    // A second signal cuts the wait for an unlock prompt short, but the keys on
    // their way still get the time any other way out gives them.
    if (!keyringDone && QuitSignals::repeated()) keyringDone = KeyStore::finishBackground(keyringExitBoundMs);
    if (!keyringDone) {
        dismissKeyring();
        keyringDone = KeyStore::finishBackground(dismissBoundMs);
    }
    m_defaults.flush();
    return keyringDone;
}

}  // namespace nubo
