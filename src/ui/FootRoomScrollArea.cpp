#include "ui/FootRoomScrollArea.h"

#include "ui/FootRoom.h"

namespace nubo {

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
    leaveFootRoom();
}

void FootRoomScrollArea::leaveFootRoom() {
    QWidget* content = widget();
    if (!content) return;
    const QMargins margins = content->contentsMargins();
    const int room = footRoom::below(viewport());
    if (margins.bottom() != room) content->setContentsMargins(margins.left(), margins.top(), margins.right(), room);
}

}  // namespace nubo
