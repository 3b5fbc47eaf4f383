#pragma once

#include <QString>
#include <QWidget>

class QMediaPlayer;
class QSlider;
class QToolButton;

namespace nubo {

class PlaybackControls;
class VideoFrameView;

// One video file with sound, started at once and played once, under a play /
// pause button and a position slider.
class VideoFilePreview : public QWidget {
    Q_OBJECT
public:
    explicit VideoFilePreview(const QString& path, QWidget* parent = nullptr);

    QString path() const { return m_path; }
    // None until the media framework has started.
    QMediaPlayer* player() const { return m_player; }
    QToolButton* playButton() const;
    QSlider* positionSlider() const;

private:
    QString m_path;
    VideoFrameView* m_frames;
    QMediaPlayer* m_player = nullptr;
    PlaybackControls* m_controls;
};

}  // namespace nubo
