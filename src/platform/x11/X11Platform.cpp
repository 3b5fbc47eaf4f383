#include "core/Defaults.h"
#include "platform/PlatformServices.h"
#include "platform/x11/QtPasteboard.h"
#include "platform/x11/SyntheticKeyLedger.h"
#include "platform/x11/X11KeySender.h"
#include "platform/x11/X11KeyTap.h"
#include "platform/x11/X11Workspace.h"

#include <QCoreApplication>
#include <QThread>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace nubo {

namespace {

// Losing the X server ends the program. Xlib's default handler calls exit()
// from whichever thread noticed, and the key observer's thread and the main
// thread notice together; two exit() calls at once corrupt the exit handlers.
// Data files are saved when a change is made; settings written in the last
// moments are flushed when the main thread is the one that noticed.
int onXServerLost(Display*) {
    std::fputs("Nubo: the connection to the X server was lost.\n", stderr);
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        Defaults::shared().flush();
    std::_Exit(1);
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
