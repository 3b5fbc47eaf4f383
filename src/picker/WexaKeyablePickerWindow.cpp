#include "picker/WexaKeyablePickerWindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace nubo {

namespace {

Display* x11Display() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

}  // namespace

WexaKeyablePickerWindow::WexaKeyablePickerWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("pickerWindow"));
    // Window lists, screen readers and desktop tools tell the picker apart by this.
    setWindowTitle(QStringLiteral("Nubo picker"));
    setAccessibleName(QStringLiteral("Nubo picker"));
    // Without a compositor a translucent window shows garbage behind it: draw
    // opaque then, and keep the transparency setting for when one runs.
    if (compositorRunning()) setAttribute(Qt::WA_TranslucentBackground);
}

bool WexaKeyablePickerWindow::compositorRunning() {
    Display* display = x11Display();
    if (!display) return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.constData(), False);
    return XGetSelectionOwner(display, selection) != None;
}

bool WexaKeyablePickerWindow::acceptsFocus() const { return !windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus); }

void WexaKeyablePickerWindow::makeKey() {
    if (!acceptsFocus()) {
        const QPoint at = pos();
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);   // hides the window
        move(at);
        if (shown) show();
    }
    raise();
    activateWindow();
}

void WexaKeyablePickerWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    joinAllWorkspaces();
}

// EWMH: ask the window manager to keep the picker on every workspace.
void WexaKeyablePickerWindow::joinAllWorkspaces() {
    Display* display = x11Display();
    if (!display) return;
    const Window window = static_cast<Window>(winId());
    const Window root = DefaultRootWindow(display);
    auto send = [&](const char* type, long d0, long d1) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, type, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = d0;
        event.xclient.data.l[1] = d1;
        event.xclient.data.l[3] = 1;   // source: an application
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    };
    send("_NET_WM_DESKTOP", 0xFFFFFFFF, 0);
    send("_NET_WM_STATE", 1 /* add */, static_cast<long>(XInternAtom(display, "_NET_WM_STATE_STICKY", False)));
    XFlush(display);
}

void WexaKeyablePickerWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    emit moved(pos());
}

void WexaKeyablePickerWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // A window manager moves the window itself; without one we follow the mouse.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void WexaKeyablePickerWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) move(event->globalPosition().toPoint() - m_dragOffset);
    else QWidget::mouseMoveEvent(event);
}

void WexaKeyablePickerWindow::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

}  // namespace nubo
