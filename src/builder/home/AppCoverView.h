#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace nubo {

class LoopingVideoCover;
struct Picture;

// The picture of a builder app: its cover video (looping, muted, only while
// shown), else its cover image filling the area, else a generated tile of a
// gradient with the app's icon image or symbol. Cards and tabs differ only in
// the look of the tile and whether a small badge marks the kind of cover.
// Pictures are read off the window's thread at the size drawn: the tile
// stands in until the cover arrives, and for good when it cannot be shown.
class AppCoverView : public QWidget {
    Q_OBJECT
public:
    enum class Content { Video, Image, Tile };

    struct Look {
        int iconImagePadding = 32;
        int symbolPadding = 46;
        QPoint sparkleOffset{72, -42};   // from the centre; negative y is up
        int sparklePixels = 22;
        double sparkleOpacity = 0.75;
        bool cornerBadge = false;        // a round badge naming the kind of cover
        QSize thumbnail;                 // when set, the fixed size drawn: its pictures are kept between rebuilds
    };
    struct Media {
        QString coverPath;
        QString iconPath;
        QString symbol;
        QList<QColor> colors;
    };

    AppCoverView(Media media, Look look, QWidget* parent = nullptr);

    Content content() const { return m_content; }
    const Media& media() const { return m_media; }
    // The symbol of the corner badge ("play.fill", "sparkles", "photo.fill"); empty for a tile.
    QString badgeSymbol() const;
    QWidget* badge() const { return m_badge; }
    LoopingVideoCover* video() const { return m_video; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap scaled(const QImage& image, const QSize& size, Qt::AspectRatioMode mode);
    // Asks for the cover, or once it is refused the icon, at the size drawn
    // now, unless a read as large was asked already.
    void readPictures();
    void showCover(const Picture& picture);
    void placeBadge();

    Media m_media;
    Look m_look;
    Content m_content = Content::Tile;
    QImage m_cover;
    QImage m_icon;
    bool m_coverRefused = false;
    QSize m_coverAsked, m_iconAsked;
    QPointer<QObject> m_coverRead, m_iconRead;
    LoopingVideoCover* m_video = nullptr;
    QWidget* m_badge = nullptr;
    QPixmap m_scaled;   // the cover or icon at the last drawn size
    QSize m_scaledFor;
};

}  // namespace nubo
