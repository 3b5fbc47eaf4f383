#include "ui/FootRoomListView.h"

#include <QScrollBar>

namespace nubo {

int FootRoomListView::footRoom() const {
    const QWidget* top = window();
    if (!top || top == this) return 0;
    // Only the part of the corner the list's viewport actually reaches down into.
    const int bottom = viewport()->mapTo(top, QPoint(0, viewport()->height())).y();
    return qMax(0, floatingButtonsRoom - (top->height() - bottom));
}

void FootRoomListView::updateGeometries() {
    QListView::updateGeometries();
    const bool rows = model() != nullptr && model()->rowCount(rootIndex()) > 0;
    const int room = rows && verticalScrollMode() == ScrollPerPixel ? footRoom() : 0;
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
