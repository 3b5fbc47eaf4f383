#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QMediaPlayer;

namespace nubo {

class LoopingVideoCover;

// The inline preview strip of one media file: a video plays muted and looped
// while the strip is shown (and cannot be paused or scrubbed), an image is
// shown whole once read, anything else shows a placeholder.
class BuilderLiveMediaPreview : public QWidget {
    Q_OBJECT
public:
    explicit BuilderLiveMediaPreview(const QString& path, QWidget* parent = nullptr);

    QString path() const { return m_path; }
    // The looping player while a video preview is shown; none otherwise.
    QMediaPlayer* player() const;
    // What the strip shows now: "video", "image" or "placeholder" (also
    // while the picture is still being read, and when it cannot be shown).
    QString content() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_path;
    LoopingVideoCover* m_video = nullptr;
    QImage m_image;
};

}  // namespace nubo
