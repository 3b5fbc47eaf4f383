#include "apps/media/MediaPreview.h"

#include "apps/media/MediaHover.h"
#include "trigger/Delays.h"
#include "ui/BackgroundMediaPlayer.h"
#include "ui/IsolatedText.h"
#include "ui/PlaybackControls.h"
#include "ui/RowThumbnailCache.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/VideoFrameView.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

namespace nubo {

namespace {

struct Look {
    static constexpr qreal tileRadius = 7;
    static constexpr int symbolSize = 18;
    static constexpr int badgeSymbol = 8;
    static constexpr int badgeInset = 5;
    static constexpr int badgeOffset = 12;
    static constexpr int bigSymbol = 42;
    static constexpr int captionInset = 8;
    static constexpr int controlsInset = 6;
    // How far the enlarged preview shrinks, in steps, to keep clear of its card's buttons.
    static constexpr int smallestPercent = 60;
    static constexpr int percentStep = 10;
    // Moved off its usual place, the preview still touches its tile, or nearly.
    static constexpr int reach = 8;
};

// Pictures are decoded off the main thread at the size they are drawn, once:
// small for the rows' tiles, at the enlarged preview's size for larger tiles.
RowThumbnailCache& tileCache() {
    static auto* cache = new RowThumbnailCache(QSize(2 * MediaThumb::side, 2 * MediaThumb::side));
    return *cache;
}
RowThumbnailCache& previewCache() {
    static auto* cache = new RowThumbnailCache(MediaPreviewPopup::contentSize);
    return *cache;
}
RowThumbnailCache& cacheFor(const QWidget& tile) {
    const bool small = tile.width() <= MediaThumb::side && tile.height() <= MediaThumb::side;
    return small ? tileCache() : previewCache();
}

const QString readingSymbol = QStringLiteral("hourglass");
const QString readingText = QStringLiteral("Reading picture…");

// Blue for video; orange for sound, other files and pictures that cannot be drawn.
QColor kindColor(MediaKind kind, const Theme& theme) {
    return theme.named(kind == MediaKind::Video ? AccentColor::blue : AccentColor::orange);
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

void drawSymbol(QPainter& painter, const QString& symbol, const QColor& color, int pixelSize, const QRectF& box) {
    QFont font = symbolFont(pixelSize);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, symbolGlyph(symbol));
}

// `image` fitted inside `box`, centred.
QRectF fitted(const QImage& image, const QRectF& box) {
    QSizeF size = image.size();
    size.scale(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// What the parents of `widget` up to `host` leave of it in view, in `host`'s coordinates.
QRect visibleIn(const QWidget* widget, const QWidget* host) {
    QRect visible = widget->rect();
    for (const QWidget* w = widget; w != host && w->parentWidget(); w = w->parentWidget())
        visible = visible.translated(w->pos()) & w->parentWidget()->rect();
    return visible;
}

// The page's visible area: the view of the outermost scroll area that holds `tile`, else the whole window.
QRect pageArea(const QWidget* tile, const QWidget* host) {
    const QWidget* view = nullptr;
    for (const QWidget* w = tile->parentWidget(); w && w != host; w = w->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w)) view = area->viewport();
    return view ? visibleIn(view, host) : host->rect();
}

// `box` moved the least to lie inside `bounds`; where it is larger, its top or left edge on theirs.
QRect keptInside(QRect box, const QRect& bounds) {
    box.moveLeft(qMax(bounds.left(), qMin(box.left(), bounds.right() + 1 - box.width())));
    box.moveTop(qMax(bounds.top(), qMin(box.top(), bounds.bottom() + 1 - box.height())));
    return box;
}

// The visible parts, in `host`'s coordinates, of what can be pressed on the card
// that holds `tile`: its nearest holder on the page with buttons or other controls.
QList<QRect> cardControls(const QWidget* tile, const QWidget* host) {
    const auto pressable = [tile](const QWidget* part) {
        return (qobject_cast<const QAbstractButton*>(part) || (part->focusPolicy() & Qt::ClickFocus)) &&
               !tile->isAncestorOf(part);
    };
    for (const QWidget* holder = tile->parentWidget(); holder && holder != host; holder = holder->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(holder->parentWidget());
        if (area && area->viewport() == holder) break;   // the page itself, not a card on it
        bool card = false;
        QList<QRect> controls;
        for (const QWidget* part : holder->findChildren<QWidget*>()) {
            if (!pressable(part) || !part->isVisibleTo(holder)) continue;
            card = true;
            if (const QRect visible = visibleIn(part, host); !visible.isEmpty()) controls.append(visible);
        }
        if (card) return controls;   // those scrolled out of view are no matter
    }
    return {};
}

// `usual`, or where `inside` can put a box of its size nearest to it that covers
// none of `controls` and still meets `reach`; an empty box where there is no such place.
template <typename Inside>
QRect clearOf(const QRect& usual, const QList<QRect>& controls, const QRect& reach, const Inside& inside) {
    const auto clear = [&controls](const QRect& box) {
        return std::none_of(controls.begin(), controls.end(), [&box](const QRect& c) { return c.intersects(box); });
    };
    if (clear(usual)) return usual;
    // Each edge of the box against the far edge of a control: beside it, above or below.
    QList<int> lefts{usual.left()}, tops{usual.top()};
    for (const QRect& c : controls) {
        lefts << c.right() + 1 << c.left() - usual.width();
        tops << c.bottom() + 1 << c.top() - usual.height();
    }
    QRect nearest;
    int distance = std::numeric_limits<int>::max();
    for (int left : lefts)
        for (int top : tops) {
            const QRect box = inside(QRect(QPoint(left, top), usual.size()));
            const int moved = (box.topLeft() - usual.topLeft()).manhattanLength();
            if (moved < distance && box.intersects(reach) && clear(box)) {
                nearest = box;
                distance = moved;
            }
        }
    return nearest;
}

}  // namespace

MediaPreview::MediaPreview(const QString& path, QWidget* parent) : MediaPreview(path, Delays::timers(), parent) {}

MediaPreview::MediaPreview(const QString& path, Delays& delays, QWidget* parent)
    : QWidget(parent), m_path(path), m_kind(mediaKind(path)),
      m_hover(new MediaHover(m_kind == MediaKind::Video, delays, this)) {
    setAccessibleName(isolatedText(QFileInfo(path).fileName()));
    setAttribute(Qt::WA_Hover);
    // While the pointer is still on its way, so the first hover's video shows as soon as a later one's.
    if (m_kind == MediaKind::Video) BackgroundMediaPlayer::warmUpBackend(QUrl::fromLocalFile(path));
    connect(m_hover, &MediaHover::hoveringChanged, this, &MediaPreview::showPopup);
    m_hover->setPlayer(MediaHover::Player{
        [this] {
            // On a thread of its own: the session's first player starts the
            // media backend, which held the window for seconds on a busy machine.
            // The hover's video plays without sound, as it always has.
            m_player = new BackgroundMediaPlayer(nullptr, this, BackgroundMediaPlayer::Sound::Silent);
            m_player->load(QUrl::fromLocalFile(m_path));
            if (m_popup) m_popup->setPlayer(m_player);
        },
        [this] {
            if (m_player) m_player->playFrom(0);
        },
        [this] {
            if (m_player) m_player->pause();
        }});
    if (m_kind == MediaKind::Image) {
        for (RowThumbnailCache* cache : {&tileCache(), &previewCache()})
            connect(cache, &RowThumbnailCache::thumbnailReady, this, [this](const QString& ready) {
                if (ready != m_path) return;
                sayWhileReading();
                update();
            });
    }
}

MediaPreview::~MediaPreview() {
    watchPlace(false);
    delete m_popup;
}

QImage MediaPreview::picture() const {
    if (m_kind != MediaKind::Image) return {};
    return cacheFor(*this).thumbnail(m_path);
}

bool MediaPreview::readingPicture() const { return m_kind == MediaKind::Image && cacheFor(*this).isPending(m_path); }

void MediaPreview::sayWhileReading() {
    // Under load a read takes seconds; drawn as a file meanwhile, the tile said "no picture".
    const QString said = readingPicture() ? readingText : QString();
    if (accessibleDescription() != said) setAccessibleDescription(said);
}

void MediaPreview::setClipRadius(qreal radius) {
    m_clipRadius = radius;
    update();
}

void MediaPreview::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_clipRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(rect(), m_clipRadius, m_clipRadius);
        painter.setClipPath(clip);
    }
    QPainterPath shape;
    shape.addRoundedRect(box, Look::tileRadius, Look::tileRadius);
    // Read when first drawn, at the size drawn: a tile scrolled out of view reads nothing.
    const QImage image = picture();
    sayWhileReading();
    if (!image.isNull()) {
        painter.fillPath(shape, QColor(0, 0, 0, 13));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(fitted(image, box), image);
        painter.setPen(QPen(theme.color(Theme::Role::Separator), 1));
        painter.drawPath(shape);
        return;
    }
    if (readingPicture()) {
        const QColor color = theme.color(Theme::Role::SecondaryText);
        painter.fillPath(shape, withAlpha(color, 0.10));
        drawSymbol(painter, readingSymbol, color, Look::symbolSize, box);
        return;
    }
    // A picture the reader refused, or could not read, shows as a file.
    const MediaKind shown = m_kind == MediaKind::Image ? MediaKind::Other : m_kind;
    const QColor color = kindColor(shown, theme);
    painter.fillPath(shape, withAlpha(color, 0.10));
    drawSymbol(painter, mediaKindSymbol(shown), color, Look::symbolSize, box);
    if (shown != MediaKind::Video) return;
    const qreal diameter = Look::badgeSymbol + 2 * Look::badgeInset;
    const QPointF centre = box.center() + QPointF(Look::badgeOffset, Look::badgeOffset);
    const QRectF badge(centre - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(badge);
    drawSymbol(painter, QStringLiteral("play.fill"), Qt::white, Look::badgeSymbol, badge);
}

void MediaPreview::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hover->updateHover(true);
}

void MediaPreview::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hover->updateHover(false);
}

void MediaPreview::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_hover->disappear();
}

bool MediaPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) followPage();
    return QWidget::eventFilter(watched, event);
}

void MediaPreview::showPopup(bool shown) {
    if (!shown) {
        watchPlace(false);
        if (m_popup) m_popup->hide();
        return;
    }
    QWidget* host = window();
    if (!m_popup) {
        m_popup = new MediaPreviewPopup(m_path, m_kind, *m_hover, *this, host);
        if (m_player) m_popup->setPlayer(m_player);
    } else if (m_popup->parentWidget() != host) {
        m_popup->setParent(host);
    }
    placePopup();
    watchPlace(true);
    m_popup->raise();
    m_popup->show();
}

// The tile moves in its window when the page scrolls or is laid out again, and
// so does any of its holders: each move or resize of one of them places the preview anew.
void MediaPreview::watchPlace(bool watched) {
    for (const QPointer<QWidget>& holder : std::as_const(m_watched))
        if (holder) holder->removeEventFilter(this);
    m_watched.clear();
    if (!watched) return;
    for (QWidget* holder = this; holder; holder = holder->isWindow() ? nullptr : holder->parentWidget()) {
        holder->installEventFilter(this);
        m_watched.append(holder);
    }
}

void MediaPreview::placePopup() {
    QWidget* host = m_popup->parentWidget();
    m_placedFor = visibleIn(this, host);
    // Beside the tile, whole inside the page's visible area; where the page is
    // too small for it, whole inside the window.
    const QRect page = pageArea(this, host);
    const auto inside = [&](const QRect& box) { return keptInside(keptInside(box, page), host->rect()); };
    const QPoint beside = mapTo(host, QPoint(0, 0)) + previewOffset;
    // Pushed up at the page's foot it would hide its own card's buttons: it goes
    // where it keeps clear of them, smaller if it must.
    const QList<QRect> controls = cardControls(this, host);
    const QRect reach = m_placedFor.adjusted(-Look::reach, -Look::reach, Look::reach, Look::reach);
    for (int percent = 100; percent >= Look::smallestPercent; percent -= Look::percentStep) {
        const QSize size = MediaPreviewPopup::contentSize * (percent / 100.0);
        const QRect place = clearOf(inside(QRect(beside, size)), controls, reach, inside);
        if (place.isEmpty()) continue;
        m_popup->setFixedSize(size);
        m_popup->move(place.topLeft());
        m_popup->clearMask();
        return;
    }
    // Nowhere clear even at its smallest: whole, with the buttons showing through and taking their clicks.
    const QRect place = inside(QRect(beside, MediaPreviewPopup::contentSize));
    QRegion open(place);
    for (const QRect& control : controls) open -= control;
    m_popup->setFixedSize(MediaPreviewPopup::contentSize);
    m_popup->move(place.topLeft());
    m_popup->setMask(open.translated(-place.topLeft()));
}

void MediaPreview::followPage() {
    if (!m_popup || !m_popup->isVisible()) return;
    QWidget* host = m_popup->parentWidget();
    const QRect visible = visibleIn(this, host);
    if (visible.isEmpty()) {   // scrolled out of view
        m_hover->disappear();
        return;
    }
    const bool moved = visible != m_placedFor;
    placePopup();
    // A page moved under a resting pointer sends no leave or enter: the pointer
    // is over the tile or its preview, or it has left both, by where it is now.
    if (moved) {
        const QPoint pointer = host->mapFromGlobal(QCursor::pos());
        const bool over = visible.contains(pointer) || m_popup->geometry().contains(pointer);
        if (over != m_hover->pointerInside()) m_hover->updateHover(over);
    }
}

MediaThumb::MediaThumb(const QString& path, QWidget* parent) : MediaPreview(path, parent) { setFixedSize(side, side); }

MediaPreviewPopup::MediaPreviewPopup(const QString& path, MediaKind kind, MediaHover& hover, QWidget& tile,
                                     QWidget* host)
    : QWidget(host), m_path(path), m_kind(kind), m_hover(hover), m_tile(tile) {
    setAttribute(Qt::WA_Hover);
    setObjectName(QStringLiteral("mediaPreview"));
    const QString name = QFileInfo(path).fileName();
    setAccessibleName(isolatedText(name));
    setFixedSize(contentSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const Theme theme = Theme::of(this);
    const QString footStyle =
        QStringLiteral("background: %1; color: %2;").arg(theme.css(Theme::Role::Panel, 0.85), theme.css(Theme::Role::Text));
    if (kind == MediaKind::Video) {
        m_video = new VideoFrameView(VideoFrameView::Scaling::Fit, this);
        column->addWidget(m_video, 1);
        auto* bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("playbackBar"));
        bar->setAttribute(Qt::WA_StyledBackground);
        bar->setStyleSheet(QStringLiteral("#playbackBar { %1 }").arg(footStyle));
        auto* barRow = new QVBoxLayout(bar);
        barRow->setContentsMargins(Look::controlsInset, Look::controlsInset, Look::controlsInset, 0);
        m_controls = new PlaybackControls(bar);
        barRow->addWidget(m_controls);
        column->addWidget(bar);
    } else {
        column->addStretch(1);
        if (kind == MediaKind::Image)
            connect(&previewCache(), &RowThumbnailCache::thumbnailReady, this, [this](const QString& ready) {
                if (ready == m_path) update();
            });
    }
    m_caption = new QLabel(name, this);
    m_caption->setObjectName(QStringLiteral("caption"));
    QFont font = m_caption->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(QFont::Medium);
    m_caption->setFont(font);
    m_caption->setContentsMargins(Look::captionInset, Look::captionInset, Look::captionInset, Look::captionInset);
    m_caption->setStyleSheet(footStyle);
    column->addWidget(m_caption);
    // A preview that comes and goes with the pointer never takes the keyboard from the page.
    for (QWidget* part : findChildren<QWidget*>()) part->setFocusPolicy(Qt::NoFocus);
}

void MediaPreviewPopup::setPlayer(BackgroundMediaPlayer* player) {
    if (!m_video) return;
    m_video->whenSinkReady([player = QPointer(player)](QVideoSink* sink) {
        if (player) player->setVideoSink(sink);
    });
    m_controls->setPlayer(player);
}

QString MediaPreviewPopup::caption() const { return m_caption->text(); }

void MediaPreviewPopup::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const QImage image = m_kind == MediaKind::Image ? previewCache().thumbnail(m_path) : QImage();
    if (m_kind == MediaKind::Video) {
        painter.fillRect(box, Qt::black);
    } else if (!image.isNull()) {
        painter.fillRect(box, QColor(0, 0, 0, 235));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(fitted(image, box), image);
    } else {
        painter.fillRect(box, theme.color(Theme::Role::Panel));
        const bool audio = m_kind == MediaKind::Audio;
        const bool reading = m_kind == MediaKind::Image && previewCache().isPending(m_path);
        const QRectF symbol(0, box.height() / 2 - 60, box.width(), 56);
        drawSymbol(painter, reading ? readingSymbol : audio ? QStringLiteral("waveform") : QStringLiteral("doc.fill"),
                   reading ? theme.color(Theme::Role::SecondaryText) : theme.named(AccentColor::orange), Look::bigSymbol,
                   symbol);
        painter.setFont(font());
        painter.setPen(theme.color(Theme::Role::Text));
        painter.drawText(QRectF(12, symbol.bottom() + 12, box.width() - 24, 40),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         reading ? readingText : QFileInfo(m_path).fileName());
    }
    painter.setPen(QPen(QColor(0, 0, 0, 64), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
}

void MediaPreviewPopup::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hover.updateHover(true);
}

void MediaPreviewPopup::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hover.updateHover(false);
}

void MediaPreviewPopup::wheelEvent(QWheelEvent* event) {
    // The page beneath is the tile's. Qt passes a wheel it sends itself to no
    // parent, so the tile's parents get it in turn here, as the pointer's wheel
    // over the tile would reach them.
    const QPointF global = event->globalPosition();
    for (QWidget* holder = &m_tile; holder; holder = holder->isWindow() ? nullptr : holder->parentWidget()) {
        QWheelEvent passed(holder->mapFromGlobal(global), global, event->pixelDelta(), event->angleDelta(),
                           event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source(),
                           event->pointingDevice());
        if (QCoreApplication::sendEvent(holder, &passed) && passed.isAccepted()) {
            event->accept();
            return;
        }
    }
    event->ignore();
}

}  // namespace nubo
