#include "ui/XFocusAgreement.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

// After Qt's headers: Xlib's macros would rename Qt's own words.
#include <X11/Xlib.h>

namespace nubo {

bool retellXFocus(QWidget* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    QWindow* shown = window ? window->windowHandle() : nullptr;
    if (!display || !shown || !shown->handle() || !window->isVisible()) return false;
    // Qt would pass the news on to the dialog again.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) return false;
    ::Window focused = 0;
    int revertTo = 0;
    XGetInputFocus(display, &focused, &revertTo);
    if (focused != shown->winId()) return false;
    // The event X sent when its focus came: Qt reads it as X's own.
    XEvent focusIn{};
    focusIn.xfocus.type = FocusIn;
    focusIn.xfocus.display = display;
    focusIn.xfocus.window = focused;
    focusIn.xfocus.mode = NotifyNormal;
    focusIn.xfocus.detail = NotifyNonlinear;
    XSendEvent(display, focused, False, FocusChangeMask, &focusIn);
    XFlush(display);
    return true;
}

void keepActiveWindowWithX() {
    static bool kept = false;
    if (kept) return;
    kept = true;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* now) {
        if (now) return;
        // At the next turn: a FocusIn already queued behind the FocusOut comes first.
        QMetaObject::invokeMethod(qApp, [] {
            if (QGuiApplication::focusWindow()) return;
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget* window : windows)
                if (retellXFocus(window)) return;
        }, Qt::QueuedConnection);
    });
}

}  // namespace nubo
