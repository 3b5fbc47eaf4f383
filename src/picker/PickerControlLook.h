#pragma once

class QLabel;
class QWidget;

namespace nubo {

// Draws a control faded while it is disabled, whatever its style sheet says:
// a style sheet colour applies in every state, and the popup's own palette
// gives disabled text the enabled colour, so a disabled button otherwise
// looks like one that can be pressed.
void fadeWhenDisabled(QWidget* control);

// Keeps a one-line label to the width it is given: a longer text ends in
// "…" and shows whole in the tooltip. For titles in a narrow popup.
void elideWhenNarrow(QLabel* label);

}  // namespace nubo
