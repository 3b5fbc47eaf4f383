#pragma once

class QAbstractScrollArea;
class QWidget;

namespace nubo {

// Room in the scrolling views that reach into the main window's lower trailing
// corner, where its floating "+" and voice buttons sit: such a view keeps its
// content out of the buttons' column, so no control passes under them at any
// scroll position, and scrolls on past its end until its last line is above them.
namespace footRoom {

// The floating "+" above the voice button: their height, inset and a gap.
inline constexpr int floatingButtonsHeight = 160;
// Their width, inset and a gap.
inline constexpr int floatingButtonsWidth = 100;

struct Room {
    int below = 0;    // how far past its end the content scrolls
    int beside = 0;   // how much of the area's trailing side the content keeps free
    bool operator==(const Room&) const = default;
};

// The room of `area`, from where the area itself now sits in its window: never
// from its viewport or its content, which its scroll bar and the room itself
// change, so a view that takes the room gets the same answer again. An area
// inside content another one scrolls up and down takes no room below (the
// outer one scrolls it clear), only beside. Neither room takes more than half
// the area.
Room roomFor(const QAbstractScrollArea* area);

// Whether `area` is the page's scroller at the window's foot: it reaches down
// into the buttons' band and no other view scrolls it up and down. The wheel
// in the margin between its foot and the window's foot is its own, wherever
// the area sits across the window: beside the buttons' column or not.
bool endsAtWindowFoot(const QAbstractScrollArea* area);

// How much of `widget`'s foot lies in the band at the window's foot that its
// floating controls may cover, where the widget is now in its window: the
// buttons in the trailing corner, and the notice capsule lower down, centred
// over the page. A status brought into view ends above that band.
int coveredFoot(const QWidget* widget);

}  // namespace footRoom

}  // namespace nubo
