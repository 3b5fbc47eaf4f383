#pragma once

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

namespace nubo {

// Lets a strip that scrolls only sideways answer the ordinary (vertical) mouse
// wheel as well as a sideways one: most mice have no other. A wheel the strip
// cannot use, with nothing hidden past its edges or at its end, goes on to
// the widgets around it.
void scrollSidewaysWithWheel(QAbstractScrollArea* strip);

// Scrolls `strip` until `item` is in sight, `margin` beside it. The row is laid
// out now rather than at its next layout request, so items just added have
// their places and the strip its scroll range.
void scrollStripTo(QScrollArea* strip, QWidget* item, int margin = 0);

}  // namespace nubo
