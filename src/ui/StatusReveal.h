#pragma once

class QLabel;
class QString;

namespace nubo {

// Puts `text` on a page's status line, shown while it has text and hidden
// while it has none. A new, non-empty status is brought into view in each
// scroll area around it once the layout has placed it: a result must be seen
// where it was caused, and status lines often sit below the fold. The same
// text again changes nothing and moves nothing.
void showStatus(QLabel* label, const QString& text);

}  // namespace nubo
