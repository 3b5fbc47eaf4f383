#pragma once

#include <QObject>

#include <functional>

namespace nubo {

class Delays;

// When a media tile's enlarged preview shows and hides: at once on entering
// the tile or the preview, 0.3 s after the pointer has left both. Each time
// the preview appears its video starts over from the beginning, 0.15 s later
// if the pointer is still there; moving between tile and preview keeps it going.
class MediaHover : public QObject {
    Q_OBJECT
public:
    static constexpr int playAfterMs = 150;
    static constexpr int hideAfterMs = 300;

    // What the hover asks of the video player; none for other kinds.
    struct Player {
        std::function<void()> create;
        std::function<void()> playFromStart;
        std::function<void()> pause;
    };

    MediaHover(bool isVideo, Delays& delays, QObject* parent = nullptr);
    void setPlayer(Player player) { m_player = std::move(player); }

    bool isHovering() const { return m_hovering; }
    bool pointerInside() const { return m_inside; }
    bool hasPlayer() const { return m_hasPlayer; }

    // The pointer entered (true) or left (false) the tile or the preview.
    void updateHover(bool hovering);
    // The tile left the screen: no pending hide, the video paused.
    void disappear();

signals:
    void hoveringChanged(bool hovering);

private:
    void setHovering(bool hovering);

    Delays& m_delays;
    Player m_player;
    bool m_video;
    bool m_hovering = false;
    bool m_inside = false;
    bool m_hasPlayer = false;
    quint64 m_dismiss = 0;   // the pending hide's number; a newer number cancels it
};

}  // namespace nubo
