#include "ui/FootRoom.h"

#include <QWidget>

#include <algorithm>

namespace nubo::footRoom {

namespace {

// The window `widget` is in, when that can carry the floating controls: they
// and the notice live in the main window, never in a sheet or a popup.
const QWidget* floatingWindowOf(const QWidget* widget) {
    const QWidget* top = widget ? widget->window() : nullptr;
    return top && top != widget && top->windowType() == Qt::Window ? top : nullptr;
}

}  // namespace

int below(const QWidget* viewport) {
    const QWidget* top = floatingWindowOf(viewport);
    if (!top) return 0;
    // Only the part of the corner the viewport actually reaches into.
    const QPoint end = viewport->mapTo(top, QPoint(viewport->width(), viewport->height()));
    if (end.x() < top->width() - floatingButtonsWidth) return 0;
    return qMax(0, floatingButtonsHeight - (top->height() - end.y()));
}

int beside(const QWidget* widget) {
    const QWidget* top = floatingWindowOf(widget);
    if (!top) return 0;
    const int end = widget->mapTo(top, QPoint(widget->width(), 0)).x();
    return std::clamp(floatingButtonsWidth - (top->width() - end), 0, widget->width());
}

int coveredFoot(const QWidget* widget) {
    const QWidget* top = floatingWindowOf(widget);
    if (!top) return 0;
    const int end = widget->mapTo(top, QPoint(0, widget->height())).y();
    return std::clamp(floatingButtonsHeight - (top->height() - end), 0, widget->height());
}

}  // namespace nubo::footRoom
