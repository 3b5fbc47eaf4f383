#pragma once

namespace nubo {

// Every tool tip fits on the screen it shows on. Qt widens a tool tip to the
// screen and wraps it, but never limits its height: a stranger's text of
// thousands of lines made a tip taller than the screen, placed above its top
// edge. A tip that would not fit beside the pointer shows the lines that fit
// there, the last one ending with "…", and lies where Qt lays a tip of that
// size (below the pointer, or above it), inside the screen and clear of the
// pointer. A tip that fits stays as Qt made it. Installed once, on the
// application, before the first window is built.
void installScreenSizedToolTips();

}  // namespace nubo
