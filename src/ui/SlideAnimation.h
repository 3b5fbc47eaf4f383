#pragma once

#include <functional>

class QWidget;

namespace nubo {

// Moves a side column in or out by easing its fixed width (ease-in-out) from
// where it stands now to `toWidth`; `done` runs at the end. A newer slide of
// the same widget replaces one still running.
void slideWidth(QWidget* widget, int toWidth, int durationMs, std::function<void()> done = {});

}  // namespace nubo
