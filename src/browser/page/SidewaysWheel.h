#pragma once

class QAbstractScrollArea;

namespace nubo {

// Lets a strip that scrolls only sideways answer the ordinary (vertical) mouse
// wheel as well as a sideways one: most mice have no other. A wheel the strip
// cannot use, with nothing hidden past its edges or at its end, goes on to
// the widgets around it.
void scrollSidewaysWithWheel(QAbstractScrollArea* strip);

}  // namespace nubo
