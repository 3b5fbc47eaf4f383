#pragma once

#include <QRect>
#include <QScrollArea>
#include <QWidget>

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

}  // namespace nubo::test
