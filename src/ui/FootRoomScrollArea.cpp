#include "ui/FootRoomScrollArea.h"

#include "ui/FootRoom.h"
#include "ui/FootRoomWatch.h"

#include <QLayout>

#include <algorithm>

namespace nubo {

FootRoomScrollArea::FootRoomScrollArea(QWidget* parent)
    : QScrollArea(parent), m_watch(new FootRoomWatch(this, [this] { leaveFootRoom(); })) {}

void FootRoomScrollArea::leaveFootRoom() {
    QWidget* content = widget();
    if (!content) return;
    const footRoom::Room room = footRoom::roomFor(this);
    // The content's own trailing padding already keeps that much of the column free.
    const int padding = content->layout() ? content->layout()->contentsMargins().right() : 0;
    const QMargins now = content->contentsMargins();
    const QMargins wanted(now.left(), now.top(), std::max(0, room.beside - padding), room.below);
    if (now != wanted) content->setContentsMargins(wanted);
}

}  // namespace nubo
