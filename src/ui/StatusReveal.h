#pragma once

class QLabel;
class QString;
class QWidget;

namespace nubo {

// Scrolls each scroll area around `widget` the least that shows it, clear of
// the window's floating buttons, innermost area first.
void bringIntoView(QWidget* widget);

// Puts `text` on a page's status line, shown while it has text and hidden
// while it has none. A new, non-empty status is brought into view in each
// scroll area around it once the layout has placed it, clear of the window's
// floating buttons and notice: a result must be seen where it was caused, and
// status lines often sit below the fold. While the user moves about by keys,
// the control the keyboard is on stays in sight, and the status comes as near
// as that leaves room for. `posting` counts the times the owner set its
// status: a count that moved brings even the same text into view again (the
// user tried again and looks for the answer), while a page refreshing for
// another reason, with the same text and count, moves nothing. `asked`, when
// given, is what the user worked to bring this status (a row of controls): it
// stays in sight as the keyboard's control does, pressed by keys or by the pointer.
void showStatus(QLabel* label, const QString& text, int posting = 0, QWidget* asked = nullptr);

}  // namespace nubo
