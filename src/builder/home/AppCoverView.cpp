#include "builder/home/AppCoverView.h"

#include "builder/views/CoverMedia.h"
#include "ui/LoopingVideoCover.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QCache>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QUrl>

namespace nubo {

namespace {

// A small dark disc naming the kind of cover; a child of its own so that it
// stays above a playing video.
class CoverBadge : public QWidget {
public:
    static constexpr int glyph = 8;
    static constexpr int margin = 5;
    static constexpr int inset = 4;
    static constexpr int diameter = glyph + 2 * margin;

    CoverBadge(QString symbol, QWidget* parent) : QWidget(parent), m_symbol(std::move(symbol)) {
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
        painter.setPen(Theme::of(this).color(Theme::Role::OnAccent));
        painter.setFont(symbolFont(glyph + 2));
        painter.drawText(rect(), Qt::AlignCenter, symbolGlyph(m_symbol));
    }

private:
    QString m_symbol;
};

// Small copies of cover pictures by path, modification time and size: a strip
// of a hundred tabs is rebuilt on every selection without decoding its covers again.
QImage coverThumbnail(const QString& path, const QSize& size) {
    static QCache<QString, QImage> thumbnails(1000);
    const QFileInfo info(path);
    if (!info.isFile()) return {};
    const QString key = path + u'\n' + QString::number(info.lastModified().toMSecsSinceEpoch()) + u'\n' +
                        QString::number(info.size()) + u'\n' + QString::number(size.width()) + u'x' +
                        QString::number(size.height());
    if (const QImage* kept = thumbnails.object(key)) return *kept;
    const QImage full = readCoverImage(path);
    if (full.isNull()) return {};
    // Twice the frame, so the picture stays sharp on a high-density screen.
    const QImage small = full.scaled(size * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    thumbnails.insert(key, new QImage(small));
    return small;
}

}  // namespace

AppCoverView::AppCoverView(Media media, Look look, QWidget* parent)
    : QWidget(parent), m_media(std::move(media)), m_look(look) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (isVideoPath(m_media.coverPath)) {
        m_content = Content::Video;
        m_video = new LoopingVideoCover(QUrl::fromLocalFile(m_media.coverPath), LoopingVideoCover::Scaling::Fill, this);
        m_video->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else if (!m_media.coverPath.isEmpty() &&
               !(m_cover = m_look.thumbnail.isValid() ? coverThumbnail(m_media.coverPath, m_look.thumbnail)
                                                      : readCoverImage(m_media.coverPath))
                    .isNull()) {
        m_content = Content::Image;
    } else if (!m_media.iconPath.isEmpty()) {
        m_icon = readCoverImage(m_media.iconPath);
    }
    if (m_look.cornerBadge && m_content != Content::Tile) m_badge = new CoverBadge(badgeSymbol(), this);
}

QString AppCoverView::badgeSymbol() const {
    switch (m_content) {
    case Content::Video: return QStringLiteral("play.fill");
    case Content::Image:
        return QFileInfo(m_media.coverPath).suffix().toLower() == QLatin1String("gif") ? QStringLiteral("sparkles")
                                                                                       : QStringLiteral("photo.fill");
    case Content::Tile: return {};
    }
    return {};
}

void AppCoverView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_video) m_video->setGeometry(rect());
    if (m_badge) {
        m_badge->move(width() - CoverBadge::inset - CoverBadge::diameter,
                      height() - CoverBadge::inset - CoverBadge::diameter);
        m_badge->raise();
    }
}

QPixmap AppCoverView::scaled(const QImage& image, const QSize& size, Qt::AspectRatioMode mode) {
    // Large covers are scaled once per size, not on every repaint.
    if (m_scaledFor != size || m_scaled.isNull()) {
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
        painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), pixmap);
    } else if (m_content == Content::Tile) {
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        for (qsizetype i = 0; i < m_media.colors.size(); ++i)
            gradient.setColorAt(m_media.colors.size() == 1 ? 0 : double(i) / double(m_media.colors.size() - 1),
                                m_media.colors[i]);
        painter.fillRect(rect(), gradient);
        if (!m_icon.isNull()) {
            const QRect box = rect().adjusted(m_look.iconImagePadding, m_look.iconImagePadding,
                                              -m_look.iconImagePadding, -m_look.iconImagePadding);
            const QPixmap pixmap = scaled(m_icon, box.size(), Qt::KeepAspectRatio);
            const QSizeF shown = pixmap.deviceIndependentSize();
            painter.drawPixmap(QPointF(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2),
                               pixmap);
        } else {
            const QRect box = rect().adjusted(m_look.symbolPadding, m_look.symbolPadding, -m_look.symbolPadding,
                                              -m_look.symbolPadding);
            painter.setPen(white);
            painter.setFont(symbolFont(std::max(8, std::min(box.width(), box.height()))));
            painter.drawText(box, Qt::AlignCenter, symbolGlyph(m_media.symbol));
        }
        QColor faint = white;
        faint.setAlphaF(float(m_look.sparkleOpacity));
        painter.setPen(faint);
        painter.setFont(symbolFont(m_look.sparklePixels));
        const QPoint centre = rect().center() + m_look.sparkleOffset;
        painter.drawText(QRect(centre - QPoint(m_look.sparklePixels, m_look.sparklePixels),
                               QSize(2 * m_look.sparklePixels, 2 * m_look.sparklePixels)),
                         Qt::AlignCenter, symbolGlyph(QStringLiteral("sparkle")));
    }
}

}  // namespace nubo
