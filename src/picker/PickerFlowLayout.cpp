/*
 * Wraps items into lines with one routine, arrange, that both measures and places, so the height
 * heightForWidth reports matches what setGeometry lays out at the same width. The layout owns its
 * items until takeAt hands one over, and empty items, such as hidden widgets, take neither room
 * nor spacing.
 */
#include "picker/PickerFlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace nubo {

PickerFlowLayout::PickerFlowLayout(int spacing, QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

PickerFlowLayout::~PickerFlowLayout() {
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void PickerFlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* PickerFlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int PickerFlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// At its narrowest the layout puts one item per line.
QSize PickerFlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->sizeHint());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// One line holding everything.
QSize PickerFlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void PickerFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int PickerFlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // The first item of a line is placed even when too wide, so no line stays empty.
        // QRect::right() is x + width - 1, hence the + 1: in an area 100 wide starting at 0, an
        // item 40 wide still fits at x 60.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + spacing();
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + spacing();
        lineHeight = std::max(lineHeight, size.height());
    }
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace nubo
