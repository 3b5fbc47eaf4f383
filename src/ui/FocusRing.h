#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

namespace nubo {

// The outline that marks where the keys act: a line of the focus width drawn
// just inside `shape` (corners of `radius`), so nothing drawn beside it covers
// half of it.
void paintFocusOutline(QPainter* painter, const QRectF& shape, qreal radius, const QColor& color);

// Outlines `widget` while it has the keyboard focus: a child drawn over it,
// where its own style (a style sheet's border, or a style that draws no focus
// at all) shows nothing. The outline takes the brand's ink, or the colour of
// text around a chosen (checked) button, whose accent fill would swallow the ink.
void outlineFocus(QWidget* widget, qreal radius);

}  // namespace nubo
