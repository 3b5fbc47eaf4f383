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

// How far `widget`'s trailing edge reaches into the column of the window's
// floating buttons, where the widget is now in its window: a page that
// scrolls under them keeps its controls out of that column by as much, so
// scrolling never leaves one under them.
int beside(const QWidget* widget);

// How much of `widget`'s foot lies in the band at the window's foot that its
// floating controls may cover, where the widget is now in its window: the
// buttons in the trailing corner, and the notice capsule lower down, centred
// over the page. A status brought into view ends above that band.
int coveredFoot(const QWidget* widget);

}  // namespace footRoom

}  // namespace nubo
