#include "ui/FootRoom.h"

#include <QWidget>

namespace nubo::footRoom {

int below(const QWidget* viewport) {
    const QWidget* top = viewport ? viewport->window() : nullptr;
    if (!top || top == viewport) return 0;
    // Only the part of the corner the viewport actually reaches into.
    const QPoint end = viewport->mapTo(top, QPoint(viewport->width(), viewport->height()));
    if (end.x() < top->width() - floatingButtonsWidth) return 0;
    return qMax(0, floatingButtonsHeight - (top->height() - end.y()));
}

}  // namespace nubo::footRoom
