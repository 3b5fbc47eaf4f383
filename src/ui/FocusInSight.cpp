#include "ui/FocusInSight.h"

#include "ui/ApplicationFilter.h"
#include "ui/FocusRing.h"
#include "ui/StatusReveal.h"
#include "ui/XFocusAgreement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace nubo {

namespace {

struct Look {
    static constexpr qreal ringRadius = 6;
};

constexpr char noLanding[] = "nuboKeyboardNoLanding";

void showInEveryScrollArea(QWidget* widget) {
    // A compound control (a spin box) hands the keyboard to a part of itself: the whole shows.
    while (widget->parentWidget() && !widget->isWindow() && widget->parentWidget()->focusProxy() == widget)
        widget = widget->parentWidget();
    bringIntoView(widget);
}

// A plain scroll area is a stop of its own only while it scrolls and holds
// no control: then nothing else would bring its far end into view by keys
// (pages of text), and it shows a ring while it has them.
void takeKeysOnlyWhereNoControlDoes(QScrollArea* area) {
    const auto fit = [area] {
        const bool scrolls = area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0;
        const bool stop = scrolls && area->widget() && tabStopsIn(area->widget()).isEmpty();
        area->setFocusPolicy(stop ? Qt::StrongFocus : Qt::NoFocus);
        if (stop) outlineFocus(area, Look::ringRadius);
    };
    fit();
    // The range changes once the content is laid out, and with every change of it.
    QObject::connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, area, fit);
    QObject::connect(area->horizontalScrollBar(), &QScrollBar::rangeChanged, area, fit);
}

// A button pressed by its keys is worked by keys, however the keyboard came
// to it (a screen reader, the program, a click before): Qt counts only Tab as
// keys, and what the press brings (a status, a dialog's answer) would
// otherwise not keep the button in sight.
void pressedByKeys(QObject* watched, const QKeyEvent* key) {
    if (key->modifiers() & ~Qt::KeypadModifier) return;
    switch (key->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        break;
    default:
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled()) return;
    button->window()->setAttribute(Qt::WA_KeyboardFocusChange);
}

// At the next turn: a page built or changed with the focus still lays itself
// out first.
void showOnceLaidOut(QWidget* widget) {
    QMetaObject::invokeMethod(widget, [focused = QPointer<QWidget>(widget)] {
        if (!focused || !focused->hasFocus()) return;
        // The scroll areas learn new heights from layout requests still queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (focused && focused->isVisible()) showInEveryScrollArea(focused);
    }, Qt::QueuedConnection);
}

// Waits, after a dialog closed, until the control that opened it can take the
// keyboard again. Meanwhile Qt may have passed the keyboard on in a window
// that was not active (the control disabled by the work the answer started, a
// window the window manager had not reactivated), where no focus change is
// told to anyone: the window's own focus widget is read instead.
class KeyboardReturn final : public QObject {
public:
    explicit KeyboardReturn(QWidget* opener)
        : QObject(opener), m_opener(opener), m_window(opener->window()), m_atClose(m_window->focusWidget()) {
        qApp->installEventFilter(this);
        QMetaObject::invokeMethod(this, &KeyboardReturn::tryNow, Qt::QueuedConnection);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            // The user goes on from here.
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_window) deleteLater();
            break;
        case QEvent::EnabledChange:
            if (watched != m_opener) break;
            if (m_opener->isEnabled()) tryNow();
            else m_standIn = m_window->focusWidget();   // where Qt passed the keyboard on
            break;
        case QEvent::WindowActivate:
            if (watched == m_window) tryNow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void tryNow() {
        if (!m_opener || !m_window) return deleteLater();
        QWidget* now = m_window->focusWidget();
        // What the answer opened took the keyboard.
        if (now && now != m_opener && now != m_standIn && now != m_atClose) return deleteLater();
        if (!m_window->isActiveWindow() || !m_opener->isVisible() || !m_opener->isEnabled()) return;
        if (!m_opener->hasFocus()) giveKeyboardBack(m_opener);
        showOnceLaidOut(m_opener);
        deleteLater();
    }

    QPointer<QWidget> m_opener;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_atClose;
    QPointer<QWidget> m_standIn;
};

class FocusInSight final : public QObject {
public:
    explicit FocusInSight(QApplication* app) : QObject(app) {
        connect(app, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // A control disabled while it had the keyboard (a button busy with
            // its work) passes it on to the next one; the keyboard comes back
            // when the control does, unless the user has moved it meanwhile.
            if (m_disabled && old && old == m_standIn && (!old->isVisible() || !old->isEnabled()) && now &&
                old->window() == now->window()) {
                // The control standing in went with what the work changed
                // meanwhile (the earlier result it belonged to): the user did
                // not move, and the control the keyboard went on to stands in.
                m_standIn = now;
            } else if (old && !old->isEnabled() && now && old->window() == now->window()) {
                m_disabled = old;
                m_standIn = now;
            } else if (now != m_disabled) {
                m_disabled = nullptr;
                m_standIn = nullptr;
            }
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && watched == m_disabled) {
            QWidget* control = m_disabled;
            if (control->isEnabled() && control->isVisible() && m_standIn && m_standIn->hasFocus()) {
                giveKeyboardBack(control);
            }
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            pressedByKeys(watched, static_cast<QKeyEvent*>(event));
            return false;
        }
        if (event->type() == QEvent::Polish) {
            // Only a plain area of widgets: lists and text boxes are worked by their keys.
            if (auto* area = qobject_cast<QScrollArea*>(watched); area && area->focusPolicy() == Qt::StrongFocus)
                takeKeysOnlyWhereNoControlDoes(area);
            return false;
        }
        if (event->type() != QEvent::FocusIn) return false;
        // Only the widget that now has the keyboard, found without asking
        // `watched`: a web page's own objects get focus events too.
        QWidget* widget = QApplication::focusWidget();
        if (!widget || static_cast<QObject*>(widget) != watched) return false;
        // A click lands where the pointer is: the page stays under it. Coming
        // back to the window, from a dialog or from a menu, the keyboard has
        // not moved: the page stays where the user may have scrolled it since.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        showOnceLaidOut(widget);
        return false;
    }

private:
    QPointer<QWidget> m_disabled;
    QPointer<QWidget> m_standIn;
};

}  // namespace

void installFocusInSight() {
    installApplicationFilter<FocusInSight>();
    // The keyboard has a place only in the window Qt counts active.
    keepActiveWindowWithX();
}

QList<QWidget*> tabStopsIn(QWidget* root) {
    QList<QWidget*> stops;
    // A widget made later joins the chain's end, wherever its parent is.
    for (QWidget* at = root->nextInFocusChain(); at && at != root; at = at->nextInFocusChain())
        if (root->isAncestorOf(at) && !at->focusProxy() && (at->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            at->isVisibleTo(root) && at->isEnabled())
            stops << at;
    return stops;
}

QWidget* firstControlInView(QWidget* root) {
    // The scroll areas learn their pages' sizes from layout requests still queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QList<QWidget*> stops = tabStopsIn(root);
    stops.removeIf([](const QWidget* stop) { return stop->property(noLanding).toBool(); });
    for (QWidget* stop : stops)
        if (stop->isVisible() && stop->visibleRegion().boundingRect() == stop->rect()) return stop;
    return stops.value(0);
}

void keepKeyboardFromLanding(QWidget* control) { control->setProperty(noLanding, true); }

bool focusFirstControl(QWidget* root) {
    if (!root->isVisible()) return false;
    QWidget* first = firstControlInView(root);
    if (!first) return false;
    first->setFocus(Qt::TabFocusReason);
    return true;
}

void giveKeyboardBack(QWidget* control) {
    // In sight before the keyboard lands: a screen reader names the control as
    // it does, and the user looks for it there.
    if (control->isVisible()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        showInEveryScrollArea(control);
    }
    control->setFocus(control->window()->testAttribute(Qt::WA_KeyboardFocusChange) ? Qt::TabFocusReason
                                                                                    : Qt::OtherFocusReason);
}

void giveKeyboardBackLater(QObject* context, std::function<QWidget*()> place) {
    QMetaObject::invokeMethod(context, [place = std::move(place), movedTo = QPointer<QWidget>(QApplication::focusWidget())] {
        if (QApplication::focusWidget() != movedTo.data()) return;
        if (QWidget* control = place()) giveKeyboardBack(control);
    }, Qt::QueuedConnection);
}

void giveKeyboardBackAfterDialog(QWidget* opener) {
    // One wait per control: a second dialog from it starts afresh.
    for (QObject* child : opener->children())
        if (auto* earlier = dynamic_cast<KeyboardReturn*>(child)) earlier->deleteLater();
    new KeyboardReturn(opener);
}

}  // namespace nubo
