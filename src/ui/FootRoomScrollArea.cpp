#include "ui/FootRoomScrollArea.h"

#include "ui/FootRoom.h"
#include "ui/FootRoomWatch.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>

#include <algorithm>

namespace nubo {

FootRoomScrollArea::FootRoomScrollArea(QWidget* parent)
    : QScrollArea(parent), m_watch(new FootRoomWatch(this, [this] { leaveFootRoom(); })) {}

namespace {

// Fitting the content to the viewport nests a resize or two; more than this
// means the vertical bar is coming and going without end.
constexpr int flippingResizes = 3;

}  // namespace

// Content that grows taller as it grows wider (wrapped text beside images kept
// to their aspect) can need the vertical bar only while the bar is hidden: each
// answer of the scroll area resizes the content into the other answer, nested
// inside the last, until the stack runs out. Once that shows, the bar stays
// until the area itself is resized, so the content's width no longer depends
// on whether the bar shows.
bool FootRoomScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget() || event->type() != QEvent::Resize) return QScrollArea::eventFilter(watched, event);
    if (m_contentResizes >= flippingResizes && !m_barHeld && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
        m_barHeld = true;
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    if (m_contentResizes > flippingResizes) return false;
    ++m_contentResizes;
    const bool handled = QScrollArea::eventFilter(watched, event);
    --m_contentResizes;
    return handled;
}

void FootRoomScrollArea::resizeEvent(QResizeEvent* event) {
    // A new size of the area may settle with or without the bar: ask again.
    if (m_barHeld && m_contentResizes == 0) {
        m_barHeld = false;
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    QScrollArea::resizeEvent(event);
}

void FootRoomScrollArea::leaveFootRoom() {
    QWidget* content = widget();
    if (!content) return;
    const footRoom::Room room = footRoom::roomFor(this);
    // The content's own trailing padding already keeps that much of the column free.
    const int padding = content->layout() ? content->layout()->contentsMargins().right() : 0;
    const QMargins now = content->contentsMargins();
    // The room beside takes only what the content can spare: a page that needs
    // the column's width keeps it rather than scroll sideways for empty room.
    // Measured as if the vertical bar showed, which the room's own answer changes.
    const int column = maximumViewportSize().width() - verticalScrollBar()->sizeHint().width();
    const int spare = std::max(0, column - (content->minimumSizeHint().width() - now.right()));
    const int beside = std::min(std::max(0, room.beside - padding), spare);
    const QMargins wanted(now.left(), now.top(), beside, room.below);
    if (now != wanted) content->setContentsMargins(wanted);
}

}  // namespace nubo
