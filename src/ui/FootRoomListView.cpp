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
    if (verticalScrollMode() != ScrollPerPixel) return;
    const int room = footRoom();
    if (room == 0 || model() == nullptr || model()->rowCount(rootIndex()) == 0) return;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, qMax(0, contentsSize().height() + room - viewport()->height()));
}

void FootRoomListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // The room depends on where the list ends in the window.
    updateGeometries();
}

}  // namespace nubo
