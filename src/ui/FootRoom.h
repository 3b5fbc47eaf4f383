#pragma once

class QWidget;

namespace nubo {

// Room at the end of the scrolling views that reach into the main window's
// lower trailing corner, where its floating "+" and voice buttons sit: such a
// view scrolls on past its end until its last controls are above them.
namespace footRoom {

// The floating "+" above the voice button: their height, inset and a gap.
inline constexpr int floatingButtonsHeight = 160;
// Their width, inset and a gap.
inline constexpr int floatingButtonsWidth = 100;

// How far past its end a view whose viewport is `viewport` must scroll, where
// the viewport is now in its window: none unless it reaches into the corner.
int below(const QWidget* viewport);

}  // namespace footRoom

}  // namespace nubo
