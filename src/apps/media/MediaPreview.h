#pragma once

#include "apps/media/MediaKind.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;

namespace nubo {

class BackgroundMediaPlayer;
class Delays;
class MediaHover;
class MediaPreviewPopup;
class PlaybackControls;
class VideoFrameView;

// The enlarged preview: drawn in the tile's window over the page, never
// taking the focus, 370 by 270 of content (less where only a smaller one keeps
// clear of its card's buttons) with the file's name along its foot.
// A video plays above a play / pause button and a position bar. The wheel over
// it scrolls the page beneath, as over its tile.
class MediaPreviewPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize contentSize{370, 270};

    MediaPreviewPopup(const QString& path, MediaKind kind, MediaHover& hover, QWidget& tile, QWidget* host);

    // Where the video's frames go; null for other kinds.
    VideoFrameView* videoView() const { return m_video; }
    // The video's controls; null for other kinds.
    PlaybackControls* controls() const { return m_controls; }
    // Shows `player`'s frames and binds the controls to it.
    void setPlayer(BackgroundMediaPlayer* player);
    QString caption() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QString m_path;
    MediaKind m_kind;
    MediaHover& m_hover;
    QWidget& m_tile;
    VideoFrameView* m_video = nullptr;
    PlaybackControls* m_controls = nullptr;
    QLabel* m_caption = nullptr;
};

// An attached file's tile: its picture, or its kind as a tinted symbol (a
// video with a play badge). While the pointer rests on it an enlarged preview
// floats beside it, over the page: the picture, the video playing, or a large
// file symbol. It moves with the tile while the page scrolls and goes when the
// tile leaves the view; it never hides the buttons of the card that holds the
// tile. The tile fills whatever size its container gives it.
class MediaPreview : public QWidget {
    Q_OBJECT
public:
    // Where the enlarged preview sits, from the tile's top-left corner, unless
    // that would put part of it outside the page's visible area or over a button
    // of the tile's card.
    static constexpr QPoint previewOffset{48, -18};

    explicit MediaPreview(const QString& path, QWidget* parent = nullptr);
    // With the hover's waits taken from `delays` (tests run them by hand).
    MediaPreview(const QString& path, Delays& delays, QWidget* parent = nullptr);
    ~MediaPreview() override;

    QString path() const { return m_path; }
    MediaKind kind() const { return m_kind; }
    MediaHover& hover() const { return *m_hover; }
    // The enlarged preview while it is shown (or kept hidden for the next hover).
    MediaPreviewPopup* popup() const { return m_popup; }
    // Made on the first hover of a video; it opens the file on its own thread.
    BackgroundMediaPlayer* player() const { return m_player; }
    // The tile's picture once decoded; null for other kinds and unreadable files.
    QImage picture() const;
    // Cuts the tile to a rounded rectangle of `radius` (none by default).
    void setClipRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A picture's tile whose picture is still being read (drawn as such, not as a file).
    bool readingPicture() const;
    // Says to a screen reader while the picture is being read.
    void sayWhileReading();
    void showPopup(bool shown);
    void watchPlace(bool watched);
    void placePopup();
    void followPage();

    QString m_path;
    MediaKind m_kind;
    MediaHover* m_hover;
    QPointer<MediaPreviewPopup> m_popup;
    BackgroundMediaPlayer* m_player = nullptr;
    qreal m_clipRadius = 0;
    QList<QPointer<QWidget>> m_watched;   // the tile and what holds it, up to the window, while the preview shows
    QRect m_placedFor;                    // the tile's visible part in its window when the preview was placed
};

// The fixed 44 by 44 tile of list rows.
class MediaThumb : public MediaPreview {
    Q_OBJECT
public:
    static constexpr int side = 44;
    explicit MediaThumb(const QString& path, QWidget* parent = nullptr);
};

}  // namespace nubo
