/*
 * Draws an app's cover as a looping video, a picture, or a gradient tile with an icon or symbol.
 * The constructor settles on video by the path; otherwise pictures are requested through
 * readPictures, at once for a fixed thumbnail size and again on each resize. A finished read
 * stores its image, clears the scaled copy and asks for a repaint, and paintEvent draws whatever
 * m_content says. If the cover cannot be read, the tile's icon is requested instead.
 */
#include "builder/home/AppCoverView.h"

#include "builder/views/CoverMedia.h"
#include "ui/LoopingVideoCover.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QUrl>

#include <cmath>

namespace nubo {

namespace {

// A small dark disc naming the kind of cover; a child of its own so that it
// stays above a playing video.
class CoverBadge : public QWidget {
public:
    static constexpr int glyph = 8;
    static constexpr int margin = 5;
    static constexpr int inset = 4;
    // 8 for the glyph plus 5 on both sides makes a disc 18 across.
    static constexpr int diameter = glyph + 2 * margin;

    CoverBadge(QString symbol, QWidget* parent) : QWidget(parent), m_symbol(std::move(symbol)) {
        // Clicks pass through to what lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(diameter, diameter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor shade(Qt::black);
        shade.setAlphaF(0.52f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawEllipse(rect());
        // The disc was drawn without an outline; text needs a pen again.
        painter.setPen(Theme::of(this).color(Theme::Role::OnAccent));
        painter.setFont(symbolFont(glyph + 2));
        painter.drawText(rect(), Qt::AlignCenter, symbolGlyph(m_symbol));
    }

private:
    QString m_symbol;
};

// The box a picture is read at: a little larger than drawn, so that a window
// dragged wider reads it again only now and then, and cards of one width share it.
QSize readBox(QSizeF drawn) {
    constexpr int step = 64;
    // Each side goes up to a whole pixel and then to the next multiple of 64: 300.2 becomes 301,
    // then 320, while 320 stays 320.
    const auto up = [](double length) { return (int(std::ceil(length)) + step - 1) / step * step; };
    // A side of zero or less gives an empty box, which the callers take as nothing to read yet.
    return drawn.isEmpty() ? QSize() : QSize(up(drawn.width()), up(drawn.height()));
}

// True when an earlier request already covers this box. After 320 x 192, a box of 256 x 192 needs
// no new read, but 384 x 128 does, for its width. Before the first request the asked size is
// invalid, so the answer is false.
bool within(QSize box, QSize asked) {
    return asked.isValid() && box.width() <= asked.width() && box.height() <= asked.height();
}

}  // namespace

AppCoverView::AppCoverView(Media media, Look look, QWidget* parent)
    : QWidget(parent), m_media(std::move(media)), m_look(look) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (isVideoPath(m_media.coverPath)) {
        // Set before the badge is made, since badgeSymbol chooses by it.
        m_content = Content::Video;
        m_video = new LoopingVideoCover(QUrl::fromLocalFile(m_media.coverPath), LoopingVideoCover::Scaling::Fill, this);
        m_video->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (m_look.cornerBadge) m_badge = new CoverBadge(badgeSymbol(), this);
        return;
    }
    // A tab's size is fixed: its pictures are asked for now, a card's once it has a size.
    if (m_look.thumbnail.isValid()) readPictures();
}

// Asks for the cover while there is one that has not been refused, and otherwise for the icon, so
// at most one read starts per call. Cheap to call on each resize, because boxes already covered
// return early.
void AppCoverView::readPictures() {
    if (m_content == Content::Video) return;
    // A tab reads at twice its frame, so the picture stays sharp on a high-density screen.
    const QSizeF frame = m_look.thumbnail.isValid() ? QSizeF(m_look.thumbnail * 2) : QSizeF(size()) * devicePixelRatioF();
    // The factor that turned the frame into pixels; the icon's padding below must grow by the same
    // one.
    const double scale = m_look.thumbnail.isValid() ? 2 : devicePixelRatioF();
    if (!m_media.coverPath.isEmpty() && !m_coverRefused) {
        const QSize box = readBox(frame);
        if (box.isEmpty() || within(box, m_coverAsked)) return;
        // Noted before the read starts, so that resizes during the read do not ask for the same
        // box again.
        m_coverAsked = box;
        delete m_coverRead;
        m_coverRead = readCoverPicture(this, m_media.coverPath, box, Qt::KeepAspectRatioByExpanding,
                                       [this](const Picture& picture) { showCover(picture); });
        return;
    }
    if (m_media.iconPath.isEmpty()) return;
    // Padding on both sides, in picture pixels: 6 at scale 2 takes 24 off the width and off the
    // height.
    const double padding = 2 * m_look.iconImagePadding * scale;
    const QSize box = readBox(frame - QSizeF(padding, padding));
    if (box.isEmpty() || within(box, m_iconAsked)) return;
    m_iconAsked = box;
    delete m_iconRead;
    m_iconRead = readCoverPicture(this, m_media.iconPath, box, Qt::KeepAspectRatio, [this](const Picture& picture) {
        m_icon = picture.image;
        // The scaled copy is matched by size alone, so it would go on showing the old image if it
        // were not cleared.
        m_scaled = {};
        update();
    });
}

void AppCoverView::showCover(const Picture& picture) {
    // Cleared for the same reason as with the icon: a sharper read at an unchanged size must not
    // be hidden by the old copy.
    m_scaled = {};
    update();
    if (!picture.ok()) {
        // The tile stands in for good, with the icon where there is one.
        m_coverRefused = true;
        // The refusal is already noted, so this call goes past the cover and on to the icon.
        readPictures();
        return;
    }
    m_cover = picture.image;
    m_content = Content::Image;
    // Later, larger reads of the cover come through here too and keep the first badge.
    if (m_look.cornerBadge && !m_badge) {
        m_badge = new CoverBadge(badgeSymbol(), this);
        placeBadge();
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_badge->show();
    }
}

QString AppCoverView::badgeSymbol() const {
    switch (m_content) {
    case Content::Video: return QStringLiteral("play.fill");
    case Content::Image:
        // The suffix is compared in lower case, so "Loop.GIF" gets the sparkles too.
        return QFileInfo(m_media.coverPath).suffix().toLower() == QLatin1String("gif") ? QStringLiteral("sparkles")
                                                                                       : QStringLiteral("photo.fill");
    case Content::Tile: return {};
    }
    return {};
}

void AppCoverView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_video) m_video->setGeometry(rect());
    placeBadge();
    // For a card this is where reading starts, as it has its size only now.
    readPictures();
}

void AppCoverView::placeBadge() {
    if (!m_badge) return;
    // In the bottom right corner: a view of 100 x 60 puts the disc at 78, 38.
    m_badge->move(width() - CoverBadge::inset - CoverBadge::diameter, height() - CoverBadge::inset - CoverBadge::diameter);
    m_badge->raise();
}

// Cover and icon share this one copy, which works because a paint uses only one of them and each
// newly read image clears it.
QPixmap AppCoverView::scaled(const QImage& image, const QSize& size, Qt::AspectRatioMode mode) {
    // Large covers are scaled once per size, not on every repaint.
    if (m_scaledFor != size || m_scaled.isNull()) {
        // Scaled to device pixels and then marked with the ratio, so it is sharp yet measures in
        // the widget's units: 200 x 120 at ratio 2 holds 400 x 240 pixels.
        m_scaled = QPixmap::fromImage(image.scaled(size * devicePixelRatioF(), mode, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(devicePixelRatioF());
        m_scaledFor = size;
    }
    return m_scaled;
}

void AppCoverView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme theme = Theme::of(this);
    const QColor white = theme.color(Theme::Role::OnAccent);
    if (m_content == Content::Image) {
        const QPixmap pixmap = scaled(m_cover, size(), Qt::KeepAspectRatioByExpanding);
        const QSizeF shown = pixmap.deviceIndependentSize();
        // The cover fills the view and may stick out on one axis, giving a negative offset: a 100
        // x 100 picture in a 100 x 60 view starts at y = -20, and the widget's edges crop it
        // evenly.
        painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), pixmap);
    } else if (m_content == Content::Tile) {
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        // Colours are spread evenly from corner to corner: three sit at 0, 0.5 and 1. A single
        // colour goes to 0, as the division would be by zero.
        for (qsizetype i = 0; i < m_media.colors.size(); ++i)
            gradient.setColorAt(m_media.colors.size() == 1 ? 0 : double(i) / double(m_media.colors.size() - 1),
                                m_media.colors[i]);
        painter.fillRect(rect(), gradient);
        if (!m_icon.isNull()) {
            const QRect box = rect().adjusted(m_look.iconImagePadding, m_look.iconImagePadding,
                                              -m_look.iconImagePadding, -m_look.iconImagePadding);
            // Unlike the cover, the icon is fitted whole inside its padding, then centred.
            const QPixmap pixmap = scaled(m_icon, box.size(), Qt::KeepAspectRatio);
            const QSizeF shown = pixmap.deviceIndependentSize();
            painter.drawPixmap(QPointF(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2),
                               pixmap);
        } else {
            const QRect box = rect().adjusted(m_look.symbolPadding, m_look.symbolPadding, -m_look.symbolPadding,
                                              -m_look.symbolPadding);
            painter.setPen(white);
            // The shorter side sets the symbol's size, with 8 as the least, since the padding can
            // use up a small view.
            painter.setFont(symbolFont(std::max(8, std::min(box.width(), box.height()))));
            painter.drawText(box, Qt::AlignCenter, symbolGlyph(m_media.symbol));
        }
        QColor faint = white;
        faint.setAlphaF(float(m_look.sparkleOpacity));
        painter.setPen(faint);
        painter.setFont(symbolFont(m_look.sparklePixels));
        const QPoint centre = rect().center() + m_look.sparkleOffset;
        // The box reaches one glyph size from the centre each way, so the centred sparkle has
        // room: 12 gives a box of 24 x 24.
        painter.drawText(QRect(centre - QPoint(m_look.sparklePixels, m_look.sparklePixels),
                               QSize(2 * m_look.sparklePixels, 2 * m_look.sparklePixels)),
                         Qt::AlignCenter, symbolGlyph(QStringLiteral("sparkle")));
    }
}

}  // namespace nubo
