#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QMediaPlayer;
class QSlider;
class QToolButton;

namespace nubo {

class BackgroundMediaPlayer;

// A play / pause button and a position bar for a media player: the button
// tells what it will do, the bar follows the playback and seeks where it is
// clicked or dragged to. The player may come later (or be replaced); without
// one the controls are off, and the bar is off until the player can seek.
class PlaybackControls : public QWidget {
    Q_OBJECT
public:
    explicit PlaybackControls(QWidget* parent = nullptr);

    void setPlayer(QMediaPlayer* player);
    void setPlayer(BackgroundMediaPlayer* player);
    void clearPlayer();
    QObject* player() const { return m_player; }
    QToolButton* playButton() const { return m_play; }
    QSlider* positionSlider() const { return m_position; }

private:
    template <class Player>
    void bind(Player* player);
    void showPlaybackState();

    QPointer<QObject> m_player;
    // What the controls ask of the player bound now.
    std::function<bool()> m_playing;
    std::function<void()> m_togglePlaying;
    std::function<void(qint64)> m_seek;
    QToolButton* m_play;
    QSlider* m_position;
};

}  // namespace nubo
