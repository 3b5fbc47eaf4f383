#include "platform/PlatformServices.h"
#include "platform/x11/QtPasteboard.h"
#include "platform/x11/SyntheticKeyLedger.h"
#include "platform/x11/X11KeySender.h"
#include "platform/x11/X11KeyTap.h"
#include "platform/x11/X11Workspace.h"

namespace nubo {

PlatformServices createX11Platform() {
    // The sender notes what it injects; the observer skips those keys.
    auto ledger = std::make_shared<SyntheticKeyLedger>();
    PlatformServices s;
    s.keyTap = std::make_unique<X11KeyTap>(ledger);
    s.keySender = std::make_unique<X11KeySender>(ledger);
    s.workspace = std::make_unique<X11Workspace>();
    s.pasteboard = std::make_unique<QtPasteboard>();
    return s;
}

}  // namespace nubo
