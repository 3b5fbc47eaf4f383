/*
 * Draws a strip of fixed height for one media file, deciding at construction, by the name, between
 * a child video view, a background picture read and a bare placeholder. Painting goes from back to
 * front: a faint black base, then either the picture or the tinted symbol. Whether a player exists
 * and whether m_image is filled is all that decides what is shown, and content() and paintEvent()
 * test the two in the same order.
 */
#include "builder/views/BuilderLiveMediaPreview.h"

#include "builder/views/CoverMedia.h"
#include "ui/LoopingVideoCover.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QScreen>

namespace nubo {

namespace {

struct Look {
    static constexpr int height = 210;
    static constexpr double baseShade = 0.035;      // black behind everything
    static constexpr double imageShade = 0.04;      // black behind a picture
    static constexpr double placeholderTint = 0.06;   // purple behind the symbol
    static constexpr int symbolPixels = 34;          // the large-title text size
};

}  // namespace

BuilderLiveMediaPreview::BuilderLiveMediaPreview(const QString& path, QWidget* parent)
    : QWidget(parent), m_path(path) {
    setFixedHeight(Look::height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (isVideoPath(path)) {
        m_video = new LoopingVideoCover(QUrl::fromLocalFile(path), VideoFrameView::Scaling::Fit, this);
        // Only a view: no control of the playback reaches it.
        m_video->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else if (!path.isEmpty()) {
        // As tall as the strip, and no wider than a screen: the strip never draws it larger.
        const QSize box = QSize(screen()->size().width(), Look::height) * devicePixelRatioF();
        // The callback may run inside this constructor when the picture was kept from an earlier
        // read. A read that brings no image leaves m_image null, and the placeholder stays.
        readCoverPicture(this, path, box, Qt::KeepAspectRatio, [this](const Picture& picture) {
            m_image = picture.image;
            update();
        });
    }
}

// Null also for a video whose view has no player yet; until it has one the strip paints and
// reports the placeholder.
QMediaPlayer* BuilderLiveMediaPreview::player() const { return m_video ? m_video->player() : nullptr; }

QString BuilderLiveMediaPreview::content() const {
    if (player()) return QStringLiteral("video");
    if (!m_image.isNull()) return QStringLiteral("image");
    return QStringLiteral("placeholder");
}

void BuilderLiveMediaPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The video view is in no layout, so its size has to be carried over by hand.
    if (m_video) m_video->setGeometry(rect());
}

void BuilderLiveMediaPreview::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, Look::baseShade));
    if (player()) return;   // the video view paints over this

    if (const QImage& image = m_image; !image.isNull()) {
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, Look::imageShade));
        QSizeF drawn = image.size();
        // Only the proportions of the image count here, not its device pixels. A 420 × 420 image
        // in a strip of 600 × 210 is drawn 210 × 210, starting at x = (600 - 210) / 2 = 195.
        drawn.scale(size(), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), image);
        return;
    }
    QColor tint = theme.named(AccentColor::purple);
    tint.setAlphaF(float(Look::placeholderTint));
    painter.fillRect(rect(), tint);
    painter.setFont(symbolFont(Look::symbolPixels));
    painter.setPen(theme.color(Theme::Role::SecondaryText));
    painter.drawText(rect(), Qt::AlignCenter, symbolGlyph(QStringLiteral("photo")));
}

}  // namespace nubo
