#include "ui/FootRoom.h"

#include <QAbstractScrollArea>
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

// Whether `widget` lies in the content another view scrolls up and down,
// below `top` (one that only scrolls sideways leaves its foot where it is).
bool scrollsInsideAnother(const QWidget* widget, const QWidget* top) {
    for (const QWidget* at = widget->parentWidget(); at && at != top; at = at->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(at->parentWidget());
            area && area->viewport() == at && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            return true;
    return false;
}

// How far `frame` (in `top`) reaches down into the buttons' band at its foot.
int depthInBand(const QRect& frame, const QWidget* top) {
    const int band = top->height() - floatingButtonsHeight;
    const int seenBottom = std::min(frame.bottom(), top->height() - 1);
    return std::max(0, seenBottom + 1 - band);
}

QRect frameIn(const QAbstractScrollArea* area, const QWidget* top) { return {area->mapTo(top, QPoint()), area->size()}; }

}  // namespace

Room roomFor(const QAbstractScrollArea* area) {
    const QWidget* top = floatingWindowOf(area);
    if (!top) return {};
    const QRect frame = frameIn(area, top);
    const int column = top->width() - floatingButtonsWidth;
    if (frame.right() < column) return {};
    Room room;
    room.beside = std::min(frame.right() + 1 - column, frame.width() / 2);
    // Moved by the view around it, such an area passes under the buttons at any height.
    if (scrollsInsideAnother(area, top)) return room;
    const int depth = depthInBand(frame, top);
    if (depth == 0) return {};
    room.below = std::min(depth, frame.height() / 2);
    return room;
}

bool endsAtWindowFoot(const QAbstractScrollArea* area) {
    const QWidget* top = floatingWindowOf(area);
    return top && !scrollsInsideAnother(area, top) && depthInBand(frameIn(area, top), top) > 0;
}

int coveredFoot(const QWidget* widget) {
    const QWidget* top = floatingWindowOf(widget);
    if (!top) return 0;
    const int end = widget->mapTo(top, QPoint(0, widget->height())).y();
    return std::clamp(floatingButtonsHeight - (top->height() - end), 0, widget->height());
}

}  // namespace nubo::footRoom
