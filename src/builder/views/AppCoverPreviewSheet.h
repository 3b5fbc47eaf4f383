#pragma once

#include <QDialog>
#include <QMediaPlayer>
#include <QPointer>
#include <QString>

class QLabel;
class QStackedWidget;

namespace nubo {

class PlaybackControls;
class VideoFrameView;

// The sheet for looking at an app's cover at a large size: a video with sound
// and our own play/pause and position controls, a picture, or a notice that
// the cover cannot be shown. A video gets a new player, from its beginning,
// each time the sheet appears; it plays once and pauses when the sheet goes.
class AppCoverPreviewSheet : public QDialog {
    Q_OBJECT
public:
    explicit AppCoverPreviewSheet(const QString& path, QWidget* parent = nullptr);
    ~AppCoverPreviewSheet() override;

    QString path() const { return m_path; }
    QMediaPlayer* player() const { return m_player; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* videoContent();
    QWidget* pictureContent();
    void startVideo();

    QString m_path;
    QPointer<QMediaPlayer> m_player;
    QStackedWidget* m_videoPages = nullptr;   // "Opening video…", then the video or the notice
    QWidget* m_videoNotice = nullptr;
    QLabel* m_videoUnavailable = nullptr;     // why, on the notice
    VideoFrameView* m_view = nullptr;
    PlaybackControls* m_controls = nullptr;
};

}  // namespace nubo
