#pragma once

#include <QPointer>
#include <QWidget>

class QMediaPlayer;
class QSlider;
class QToolButton;

namespace nubo {

// A play / pause button and a position bar for a media player: the button
// tells what it will do, the bar follows the playback and seeks when dragged.
// The player may come later (or be replaced); without one the controls are off.
class PlaybackControls : public QWidget {
    Q_OBJECT
public:
    explicit PlaybackControls(QWidget* parent = nullptr);

    void setPlayer(QMediaPlayer* player);
    QMediaPlayer* player() const { return m_player; }
    QToolButton* playButton() const { return m_play; }
    QSlider* positionSlider() const { return m_position; }

private:
    void showPlaybackState();

    QPointer<QMediaPlayer> m_player;
    QToolButton* m_play;
    QSlider* m_position;
};

}  // namespace nubo
