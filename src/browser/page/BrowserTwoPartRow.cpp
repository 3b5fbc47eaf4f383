/*
 * Flips one box layout between a horizontal and a vertical run. event() calls fit() on a resize or
 * a layout request, and fit() compares the row's width with the natural widths of both parts plus
 * the spacing.
 */
#include "browser/page/BrowserTwoPartRow.h"

#include <QBoxLayout>
#include <QEvent>

#include <algorithm>

namespace nubo {

BrowserTwoPartRow::BrowserTwoPartRow(QWidget* first, QWidget* second, int spacing, QWidget* parent)
    : QWidget(parent), m_first(first), m_second(second) {
    m_box = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(spacing);
    m_box->addWidget(first, 1);
    m_box->addWidget(second);
}

bool BrowserTwoPartRow::stacked() const { return m_box->direction() == QBoxLayout::TopToBottom; }

QSize BrowserTwoPartRow::minimumSizeHint() const {
    const QSize first = m_first->minimumSizeHint(), second = m_second->isHidden() ? QSize() : m_second->minimumSizeHint();
    const int width = std::max(first.width(), second.width());
    if (!stacked() || m_second->isHidden()) return {width, std::max(first.height(), second.height())};
    return {width, first.height() + m_box->spacing() + second.height()};
}

bool BrowserTwoPartRow::event(QEvent* event) {
    // A resize or a part that changed its size may move the second part.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) fit();
    return QWidget::event(event);
}

void BrowserTwoPartRow::fit() {
    // With hints of 200 and 150 and a spacing of 7 the parts need 357: a row 357 wide keeps them
    // side by side, one 356 wide stacks them.
    const int together = m_first->sizeHint().width() + m_box->spacing() + m_second->sizeHint().width();
    const auto direction =
        m_second->isHidden() || width() >= together ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Stopping here keeps updateGeometry() from asking for a new layout when nothing turned.
    if (m_box->direction() == direction) return;
    m_box->setDirection(direction);
    updateGeometry();
}

}  // namespace nubo
