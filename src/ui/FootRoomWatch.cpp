#include "ui/FootRoomWatch.h"

#include <QEvent>
#include <QWidget>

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
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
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
