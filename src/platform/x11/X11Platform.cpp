#include "core/ProcessExit.h"
#include "platform/PlatformServices.h"
#include "platform/x11/QtPasteboard.h"
#include "platform/x11/SyntheticKeyLedger.h"
#include "platform/x11/X11KeySender.h"
#include "platform/x11/X11KeyTap.h"
#include "platform/x11/X11Workspace.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace nubo {

namespace {

// Losing the X server ends the program, with the pending writes landed first.
// Xlib's default handler calls exit() from whichever thread noticed, and the
// key observer's thread and the main thread notice together; two exit() calls
// at once corrupt the exit handlers. The handler must not return either.
int onXServerLost(Display*) {
    std::fputs("Nubo: the connection to the X server was lost.\n", stderr);
    ProcessExit::now(1);
}

}  // namespace

PlatformServices createX11Platform() {
    XSetIOErrorHandler(onXServerLost);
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
