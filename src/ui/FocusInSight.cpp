#include "ui/FocusInSight.h"

#include "ui/ApplicationFilter.h"
#include "ui/FocusRing.h"
#include "ui/StatusReveal.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace nubo {

namespace {

struct Look {
    static constexpr qreal ringRadius = 6;
};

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

class FocusInSight final : public QObject {
public:
    explicit FocusInSight(QApplication* app) : QObject(app) {
        connect(app, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // A control disabled while it had the keyboard (a button busy with
            // its work) passes it on to the next one; the keyboard comes back
            // when the control does, unless the user has moved it meanwhile.
            if (old && !old->isEnabled() && now && old->window() == now->window()) {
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
        // A click lands where the pointer is: the page stays under it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason) return false;
        // Coming back to the window or from a menu leaves a page where the
        // pointer left it, unless the keyboard is what moves about in it.
        if ((reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) &&
            !widget->window()->testAttribute(Qt::WA_KeyboardFocusChange))
            return false;
        // At the next turn: a page built or changed with the focus still lays
        // itself out first.
        QMetaObject::invokeMethod(this, [focused = QPointer<QWidget>(widget)] {
            if (!focused || !focused->hasFocus()) return;
            // The scroll areas learn new heights from layout requests still queued.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (focused && focused->isVisible()) showInEveryScrollArea(focused);
        }, Qt::QueuedConnection);
        return false;
    }

private:
    QPointer<QWidget> m_disabled;
    QPointer<QWidget> m_standIn;
};

}  // namespace

void installFocusInSight() {
    installApplicationFilter<FocusInSight>();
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

bool focusFirstControl(QWidget* root) {
    const QList<QWidget*> stops = tabStopsIn(root);
    if (stops.isEmpty() || !root->isVisible()) return false;
    stops.first()->setFocus(Qt::TabFocusReason);
    return true;
}

void giveKeyboardBack(QWidget* control) {
    control->setFocus(control->window()->testAttribute(Qt::WA_KeyboardFocusChange) ? Qt::TabFocusReason
                                                                                    : Qt::OtherFocusReason);
}

void giveKeyboardBackLater(QObject* context, std::function<QWidget*()> place) {
    QMetaObject::invokeMethod(context, [place = std::move(place), movedTo = QPointer<QWidget>(QApplication::focusWidget())] {
        if (QApplication::focusWidget() != movedTo.data()) return;
        if (QWidget* control = place()) giveKeyboardBack(control);
    }, Qt::QueuedConnection);
}

}  // namespace nubo
