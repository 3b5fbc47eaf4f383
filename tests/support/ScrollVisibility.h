#pragma once

#include <QRect>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace nubo::test {

// True when `widget` lies whole inside the viewport of the nearest scroll area
// around it, so the user sees it without scrolling.
inline bool shownInItsScrollArea(const QWidget* widget) {
    for (const QWidget* around = widget->parentWidget(); around; around = around->parentWidget())
        if (auto* area = qobject_cast<const QScrollArea*>(around)) {
            const QWidget* viewport = area->viewport();
            return viewport->rect().contains(QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size()));
        }
    return false;
}

// True when the user sees `widget` in its window: whole inside every widget
// around it (the viewports of its scroll areas) and the window, or, where it
// is larger than that room, over most of it.
inline bool shownWhole(const QWidget* widget) {
    if (!widget || !widget->isVisible()) return false;
    const QWidget* window = widget->window();
    const QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    QRect room = window->rect();
    for (const QWidget* around = widget->parentWidget(); around && around != window; around = around->parentWidget())
        room &= QRect(around->mapTo(window, QPoint(0, 0)), around->size());
    const QRect shown = rect & room;
    // Wholly scrolled away, the room around it may be empty too.
    if (shown.isEmpty()) return false;
    const auto enough = [](int shown, int whole, int room) { return whole <= room ? shown == whole : shown * 4 >= room * 3; };
    return enough(shown.width(), rect.width(), room.width()) && enough(shown.height(), rect.height(), room.height());
}

}  // namespace nubo::test
