#include "ui/FootRoomListView.h"

#include "ui/FootRoom.h"
#include "ui/FootRoomWatch.h"

#include <QScrollBar>

namespace nubo {

FootRoomListView::FootRoomListView(QWidget* parent)
    : QListView(parent), m_watch(new FootRoomWatch(this, [this] { leaveFootRoom(); })) {}

void FootRoomListView::leaveFootRoom() {
    // The rows keep out of the buttons' column; the bar stays at the edge.
    const int beside = footRoom::roomFor(this).beside;
    if (viewportMargins().right() != beside) setViewportMargins(0, 0, beside, 0);
    updateGeometries();
}

void FootRoomListView::updateGeometries() {
    QListView::updateGeometries();
    const bool rows = model() != nullptr && model()->rowCount(rootIndex()) > 0;
    const int room = rows && verticalScrollMode() == ScrollPerPixel ? footRoom::roomFor(this).below : 0;
    const int overflow = contentsSize().height() + room - viewport()->height();
    if (room > 0 && overflow > 0) {
        // While the room makes the list scroll, its bar stays: a bar that came
        // only with the room would narrow the rows, lay them out again, drop
        // the range, go, and come back, without end.
        if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        verticalScrollBar()->setRange(0, overflow);
    } else if (verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

}  // namespace nubo
