#pragma once

namespace nubo {

// Keeps the mouse wheel for scrolling the page under the pointer:
// - a value control (combo box, spin box, slider) takes the wheel only while
//   it has the keyboard focus, and the wheel no longer gives it the focus;
// - a text editor inside a scrolling page takes the wheel only while it has
//   the focus.
// Otherwise the wheel goes on to the page around them. Installed once, on the
// application, before the first window is built.
void installWheelGuard();

}  // namespace nubo
