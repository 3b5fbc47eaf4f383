#include "ui/FootRoomScrollArea.h"

#include "ui/FootRoom.h"

#include <QEvent>

namespace nubo {

bool FootRoomScrollArea::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) watchAncestors();
    return QScrollArea::event(event);
}

bool FootRoomScrollArea::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        leaveFootRoom();
        break;
    case QEvent::ParentChange:
        watchAncestors();
        leaveFootRoom();
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void FootRoomScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    leaveFootRoom();
}

void FootRoomScrollArea::moveEvent(QMoveEvent* event) {
    QScrollArea::moveEvent(event);
    leaveFootRoom();
}

void FootRoomScrollArea::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    watchAncestors();
    leaveFootRoom();
}

void FootRoomScrollArea::watchAncestors() {
    QList<QPointer<QWidget>> ancestors;
    for (QWidget* at = parentWidget(); at; at = at->isWindow() ? nullptr : at->parentWidget()) ancestors << at;
    if (ancestors == m_ancestors) return;
    for (const QPointer<QWidget>& old : std::as_const(m_ancestors))
        if (old) old->removeEventFilter(this);
    for (QWidget* ancestor : std::as_const(ancestors)) ancestor->installEventFilter(this);
    m_ancestors = std::move(ancestors);
}

void FootRoomScrollArea::leaveFootRoom() {
    QWidget* content = widget();
    if (!content) return;
    const QMargins margins = content->contentsMargins();
    const int room = footRoom::below(viewport());
    if (margins.bottom() != room) content->setContentsMargins(margins.left(), margins.top(), margins.right(), room);
}

}  // namespace nubo
