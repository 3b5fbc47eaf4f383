/*
 * Lays items out in rows of equal columns, the number of columns following from the width.
 * Measuring and placing share one routine, arrange: heightForWidth and sizeHint run it without
 * moving anything, setGeometry runs it to place the items, so both follow the same row arithmetic.
 * The layout owns its items until takeAt hands one back.
 */
#include "ui/AdaptiveGridLayout.h"

#include <QWidget>

namespace nubo {

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int gap, QWidget* parent)
    : QLayout(parent), m_minimum(minimumColumnWidth), m_gap(gap) {
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

int AdaptiveGridLayout::columnCount(int width, int minimumColumnWidth, int gap) {
    // One gap is added because the last column has none after it: with minimum 200 and gap 10,
    // width 620 gives 630 / 210 = 3 columns, 619 gives 2.
    return std::max(1, (width + gap) / std::max(1, minimumColumnWidth + gap));
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* AdaptiveGridLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index);
}

int AdaptiveGridLayout::heightForWidth(int width) const {
    // With apply false, arrange writes no member, so this const method may cast.
    return const_cast<AdaptiveGridLayout*>(this)->arrange(QRect(0, 0, width, 0), false);
}

// The height comes from heightForWidth at the width the grid is given; as a
// minimum only one row's, or a page in a scroll view would keep the height of
// one card per row at every width and scroll on into emptiness.
QSize AdaptiveGridLayout::minimumSize() const {
    int row = 0;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty()) row = std::max(row, item->minimumSize().height());
    const QMargins margins = contentsMargins();
    return {m_minimum + margins.left() + margins.right(), row + margins.top() + margins.bottom()};
}

QSize AdaptiveGridLayout::sizeHint() const {
    const int width = 2 * m_minimum + m_gap;
    return {width, heightForWidth(width)};
}

void AdaptiveGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int columns = columnCount(area.width(), m_minimum, m_gap);
    if (apply) m_columns = columns;
    // The division's remainder stays unused at the right: width 640 with 3 columns and gap 10
    // gives 620 / 3 = 206, 2 pixels spare.
    const int cell = std::max(1, (area.width() - (columns - 1) * m_gap) / columns);
    QList<QLayoutItem*> visible;
    // A hidden widget's item counts as empty and takes no cell, so later cards move up.
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty()) visible.append(item);
    int y = area.y();
    for (qsizetype start = 0; start < visible.size(); start += columns) {
        int rowHeight = 0;
        for (qsizetype i = start; i < std::min(visible.size(), start + columns); ++i) {
            QLayoutItem* item = visible[i];
            rowHeight = std::max(rowHeight, item->hasHeightForWidth() ? item->heightForWidth(cell) : item->sizeHint().height());
        }
        for (qsizetype i = start; apply && i < std::min(visible.size(), start + columns); ++i)
            visible[i]->setGeometry(QRect(area.x() + int(i - start) * (cell + m_gap), y, cell, rowHeight));
        y += rowHeight + m_gap;
    }
    // The loop adds a gap after the last row too, taken off here.
    const int used = visible.isEmpty() ? 0 : y - m_gap - area.y();
    const QMargins margins = contentsMargins();
    return used + margins.top() + margins.bottom();
}

}  // namespace nubo
