#include "picker/WexaKeyablePickerWindow.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>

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

// Controls keep their presses even when disabled (a disabled widget passes
// its presses on to its parent); lists and editors keep them too.
bool WexaKeyablePickerWindow::isBackground(QPoint position) const {
    for (const QWidget* widget = childAt(position); widget && widget != this; widget = widget->parentWidget()) {
        if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget)
            || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget)
            || qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
            || widget->property(notBackgroundProperty).toBool())
            return false;
    }
    return true;
}

// The window follows the pointer itself rather than handing the move to the
// window manager: a move started there after the button was already released
// (a quick click) would hold the pointer and keyboard until Escape. Here a
// move only starts once the pointer travels with the button down, and ends
// with the release.
void WexaKeyablePickerWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isBackground(event->position().toPoint()))
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragging = false;
    m_pressPosition = event->globalPosition().toPoint();
    m_dragOffset = m_pressPosition - pos();
}

void WexaKeyablePickerWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !event->buttons().testFlag(Qt::LeftButton)) {
        // A release we never saw (it went to a popup) ends the move too.
        m_pressed = m_dragging = false;
        return QWidget::mouseMoveEvent(event);
    }
    const QPoint global = event->globalPosition().toPoint();
    if (!m_dragging && (global - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    move(global - m_dragOffset);
}

void WexaKeyablePickerWindow::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

}  // namespace nubo
