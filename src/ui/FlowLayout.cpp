/*
 * One pass, arrange, both measures and places the wrapped lines: heightForWidth runs it without
 * touching the items, and setGeometry runs it again to set their rectangles, so the two agree for
 * the same width. The size hint asks for a single row and the minimum size only for the widest
 * item; wrapping covers the widths between. The layout owns its items from addItem until takeAt
 * hands them out.
 */
#include "ui/FlowLayout.h"

#include <QWidget>

namespace nubo {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), m_gap(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    // Null past either end is what stops loops that drain a layout, the destructor's included;
    // QList's own takeAt needs a valid index.
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// As wide as the widest item that does not stretch: a flow never squeezes a
// button below its hint, it only wraps.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        size = size.expandedTo(item->minimumSize());
        if (!(item->expandingDirections() & Qt::Horizontal)) size = size.expandedTo(item->sizeHint());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        width += (width ? m_gap : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Fills lines left to right; returns the height used.
int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int right = area.x() + area.width();
    int y = area.y();
    int used = 0;
    QList<QLayoutItem*> line;
    int lineWidth = 0;
    int lineHeight = 0;

    // Closes the current line. Widths and centring wait until here because they need the whole
    // line's width, height and number of stretching items.
    const auto place = [&] {
        if (line.isEmpty()) return;
        // What the line leaves over goes to its expanding items, shared equally.
        int expanding = 0;
        for (const QLayoutItem* item : line)
            if (item->expandingDirections() & Qt::Horizontal) ++expanding;
        const int spare = std::max(0, area.width() - lineWidth);
        int x = area.x();
        for (QLayoutItem* item : line) {
            const bool stretches = item->expandingDirections() & Qt::Horizontal;
            // A fixed item keeps its hint even past a too-narrow edge; a stretching one fills the line.
            int width = std::max(item->sizeHint().width(), item->minimumSize().width());
            // In 300 pixels with a gap of 8, a fixed 100 and a stretching 80 leave 112 spare: the
            // second starts at 108 and gets 192, ending at 300. A stretching item is itself
            // counted, so the divisor is at least 1.
            if (stretches) width = std::min(std::min(width, area.width()) + spare / expanding, right - x);
            if (apply) item->setGeometry(QRect(x, y + (lineHeight - item->sizeHint().height()) / 2, width,
                                               item->sizeHint().height()));
            x += width + m_gap;
        }
        // Taken before y moves on, so no gap is counted below the last line.
        used = y + lineHeight - area.y();
        y += lineHeight + m_gap;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };

    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        // Capped at the area, so an oversized item takes a line of its own.
        const int width = std::min(std::max(item->sizeHint().width(), item->minimumSize().width()), area.width());
        if (!line.isEmpty() && lineWidth + m_gap + width > area.width()) place();
        lineWidth += (line.isEmpty() ? 0 : m_gap) + width;
        lineHeight = std::max(lineHeight, item->sizeHint().height());
        line.append(item);
    }
    // The loop closes a line only when another item overflows it, so the last is still open.
    place();
    const QMargins margins = contentsMargins();
    return used + margins.top() + margins.bottom();
}

}  // namespace nubo
