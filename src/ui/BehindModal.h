#pragma once

class QWidget;

namespace nubo {

// True while a modal window keeps the pointer and the keys from `widget`'s
// window, by Qt's own rule: an application-modal one from every window but its
// own family, a window-modal one from the windows it shares a line with. A
// screen reader's actions come past that rule, so they ask here first.
bool behindModal(const QWidget* widget);

}  // namespace nubo
