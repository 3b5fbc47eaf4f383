#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace nubo {

// The keyboard's ring is drawn one way everywhere, by whichever of these the
// control's own drawing leaves room for.
inline constexpr int focusRingWidth = 2;

// A style-sheet rule that rings `selector` in `ring` while it has the keyboard,
// for a control drawn by its style sheet. The ring takes the place of a border
// of up to its width; `padding`, where given, is the control's own less that
// width, so its words stay put.
QString focusRingRule(const QString& selector, const QColor& ring, const QString& padding = QString());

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
