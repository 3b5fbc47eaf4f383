#include "ui/XFocusAgreement.h"

#include "ui/ApplicationFilter.h"

#include <QApplication>
#include <QEvent>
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

namespace {

// Qt's focus window is the one the window system gave the keyboard to; the
// active window of the widgets is a second account of the same, which
// QApplication keeps from the first only while no popup is open. A focus
// change told while one is (a dialog's path completer still open as the
// dialog closes and the window below gets the focus back) is never taken up,
// and no later event brings it: the window has the focus and takes no keys.
// Once the popup or dialog is gone, the two accounts are made to agree.
void activateTheFocusWindow() {
    if (QApplication::activeWindow() || QApplication::activePopupWidget()) return;
    QWindow* focused = QGuiApplication::focusWindow();
    if (!focused) return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->windowHandle() != focused || !window->isVisible()) continue;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) return;
        // As Qt does itself when the focus comes with no popup open: the
        // window's focus widget, or its first control, gets the keys.
        QApplication::setActiveWindow(window);
        return;
    }
}

// Watches for a window of the program going (a popup closing, a dialog or
// message box returning) and looks at the next turn, once the events queued
// behind it have come.
class ClosingWindows final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            !m_looking) {
            m_looking = true;
            QMetaObject::invokeMethod(this, [this] {
                m_looking = false;
                activateTheFocusWindow();
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_looking = false;
};

}  // namespace

void keepActiveWindowWithX() {
    static bool kept = false;
    if (kept) return;
    kept = true;
    installApplicationFilter<ClosingWindows>();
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
