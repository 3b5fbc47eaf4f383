#include "ui/FootRoomWatch.h"

#include "ui/FootRoom.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace nubo {

FootRoomWatch::FootRoomWatch(QWidget* view, std::function<void()> place)
    : QObject(view), m_view(view), m_place(std::move(place)) {
    view->installEventFilter(this);
    watchAncestors();
}

void FootRoomWatch::placeNow() {
    m_pending = false;
    m_place();
}

bool FootRoomWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        schedule();
        break;
    case QEvent::Show:
        if (watched == m_view) {
            watchAncestors();
            placeNow();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        schedule();
        break;
    case QEvent::Wheel:
        // An ancestor sees the wheel only once everything under the pointer let it go.
        if (watched != m_view && passWheelOn(static_cast<QWidget*>(watched), static_cast<QWheelEvent*>(event))) return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// A view that reaches the buttons' band is the page's scroller there, whether
// or not it takes room from them (beside the browser panel it does not): the
// wheel over the margin between its foot and the window's foot scrolls it, as
// it would over the view itself, unless another scroller lies under the pointer.
bool FootRoomWatch::passWheelOn(QWidget* at, QWheelEvent* wheel) {
    auto* area = qobject_cast<QAbstractScrollArea*>(m_view);
    if (!area || !area->isVisible() || !footRoom::endsAtWindowFoot(area)) return false;
    const QPoint point = wheel->position().toPoint();
    const QPoint inView = area->mapFrom(at, point);
    if (inView.y() < area->height() || inView.x() < 0 || inView.x() >= area->width()) return false;
    for (QWidget* under = at->childAt(point); under && under != at; under = under->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(under)) return false;
    QWidget* viewport = area->viewport();
    const QPoint inViewport = viewport->mapFrom(area, inView);
    const QPointF landing(std::clamp(inViewport.x(), 0, std::max(0, viewport->width() - 1)),
                          std::max(0, viewport->height() - 1));
    QWheelEvent passed(landing, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                       wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
    QCoreApplication::sendEvent(viewport, &passed);
    wheel->setAccepted(passed.isAccepted());
    return passed.isAccepted();
}

void FootRoomWatch::schedule() {
    if (m_pending) return;
    m_pending = true;
    QMetaObject::invokeMethod(this, [this] {
        if (m_pending) placeNow();
    }, Qt::QueuedConnection);
}

void FootRoomWatch::watchAncestors() {
    QList<QPointer<QWidget>> ancestors;
    for (QWidget* at = m_view->parentWidget(); at; at = at->isWindow() ? nullptr : at->parentWidget()) ancestors << at;
    if (ancestors == m_ancestors) return;
    for (const QPointer<QWidget>& old : std::as_const(m_ancestors))
        if (old) old->removeEventFilter(this);
    for (QWidget* ancestor : std::as_const(ancestors)) ancestor->installEventFilter(this);
    m_ancestors = std::move(ancestors);
}

}  // namespace nubo
