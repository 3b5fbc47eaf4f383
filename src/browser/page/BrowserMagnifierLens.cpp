/*
 * Draws a draggable magnifying lens over the page of one tab. A timer that runs while the widget
 * is shown calls capture, which stores a picture of the tab's web view. Painting then cuts the
 * region around the lens centre out of that picture and stretches it over the lens rectangle. The
 * lens size and power are read from the workspace model at each use and not kept here. The centre
 * moves only through setCenter, which keeps clamping, mouse mask and repaint in step.
 */
#include "browser/page/BrowserMagnifierLens.h"

#include "browser/WebViewHandle.h"
#include "browser/WexaBrowserTabs.h"
#include "browser/page/BrowserWorkspaceModel.h"
#include "core/BuiltInCollections.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace nubo {

namespace {

constexpr double cornerRadius = 15;

// The margin is half the lens, but at most half the axis, so the two bounds can meet but never
// cross. On a size of 800 with an extent of 200, a p of 30 becomes 100; on a size of 100 both
// bounds are 50, so the result is 50 for any p.
double clampAxis(double p, double size, double extent) {
    const double margin = std::min(extent * 0.5, std::max(size * 0.5, 0.0));
    return std::min(std::max(p, margin), std::max(size - margin, margin));
}

}  // namespace

BrowserMagnifierLens::BrowserMagnifierLens(BrowserWorkspaceModel& model, const QString& tabID, QWidget* parent)
    : QWidget(parent), m_model(model), m_tabID(tabID) {
    setObjectName(QStringLiteral("browserMagnifierLens"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setToolTip(QStringLiteral("Drag the reel lens over the page"));
    m_timer.setInterval(refreshMs);
    connect(&m_timer, &QTimer::timeout, this, &BrowserMagnifierLens::capture);
    // A new lens size changes both the allowed range of the centre and the mask, so the old centre
    // goes through setCenter again.
    connect(&m_model, &BrowserWorkspaceModel::changed, this, [this] {
        setCenter(m_center);
        update();
    });
}

std::optional<QRectF> BrowserMagnifierLens::cropRect(QSize pixels, QSizeF canvas, QPointF center, double lensWidth,
                                                     double lensHeight, double power) {
    // The divisions below need a canvas and a power above zero.
    if (pixels.isEmpty() || canvas.width() <= 0 || canvas.height() <= 0 || power <= 0) return std::nullopt;
    const double w = pixels.width(), h = pixels.height();
    // Converts canvas points to image pixels. A canvas 800 wide with an image 1600 wide gives 2,
    // so a lens 200 wide at power 2 crops 2 * (200 / 2) = 200 pixels.
    const double scaleX = w / canvas.width(), scaleY = h / canvas.height();
    const double cropWidth = std::min(scaleX * (lensWidth / power), w);
    const double cropHeight = std::min(scaleY * (lensHeight / power), h);
    // With those numbers a centre at 400 starts the crop at 800 - 100 = 700, and one at 10 is held
    // at 0. The crop was capped to the image size above, so the upper bound is never negative.
    const double x = std::min(std::max(scaleX * center.x() - cropWidth * 0.5, 0.0), w - cropWidth);
    const double y = std::min(std::max(scaleY * center.y() - cropHeight * 0.5, 0.0), h - cropHeight);
    return QRectF(x, y, cropWidth, cropHeight);
}

QPointF BrowserMagnifierLens::clamped(QPointF point, QSizeF canvas, double lensWidth, double lensHeight) {
    return {clampAxis(point.x(), canvas.width(), lensWidth), clampAxis(point.y(), canvas.height(), lensHeight)};
}

void BrowserMagnifierLens::setCenter(QPointF center) {
    // Must come before the mask, because lensRect reads m_center.
    m_center = clamped(center, size(), m_model.magnifierWidth(), m_model.magnifierHeight());
    // Only the lens takes the mouse; the page around it stays usable.
    setMask(QRegion(lensRect().toAlignedRect().adjusted(-2, -2, 2, 2)));
    update();
}

QRectF BrowserMagnifierLens::lensRect() const {
    const double w = m_model.magnifierWidth(), h = m_model.magnifierHeight();
    return {m_center.x() - w / 2, m_center.y() - h / 2, w, h};
}

void BrowserMagnifierLens::capture() {
    // A call that arrives while snapshot is still running ends here instead of starting a second
    // grab.
    if (m_capturing) return;
    WebViewHandle* view = m_model.state().webView(m_tabID);
    if (!view) return;
    // The grab answers at once; the flag can never outlive it, so a failed
    // grab never stops later refreshes.
    m_capturing = true;
    const QImage image = view->snapshot();
    m_capturing = false;
    // Counts failed grabs too, as it comes before the null check.
    ++m_captures;
    if (image.isNull()) return;   // a failure keeps the previous picture
    m_snapshot = image;
    update();
}

void BrowserMagnifierLens::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show places the lens, so hiding and showing it again keeps the spot it was
    // dragged to.
    if (!m_positioned) {
        setCenter({0.52 * width(), 0.48 * height()});
        m_positioned = true;
    }
    // The first timer tick comes a full interval later, so one picture is taken right away.
    capture();
    m_timer.start();
}

void BrowserMagnifierLens::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}

void BrowserMagnifierLens::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_positioned) setCenter(m_center);
}

void BrowserMagnifierLens::paintEvent(QPaintEvent*) {
    if (m_snapshot.isNull()) return;
    // The snapshot's own pixels: a view grabbed at a pixel ratio of 2 is twice the canvas.
    const auto crop = cropRect(m_snapshot.size(), size(), m_center, m_model.magnifierWidth(),
                               m_model.magnifierHeight(), m_model.magnifierPower());
    if (!crop) return;
    // Rounding outward keeps pixels that are only partly covered; the intersection holds the
    // result inside the image.
    const QRect pixels = crop->toAlignedRect().intersected(m_snapshot.rect());
    if (pixels.isEmpty()) return;
    const Theme theme = Theme::of(this);
    const QRectF lens = lensRect();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(lens, cornerRadius, cornerRadius);
    painter.save();
    painter.setClipPath(shape);
    painter.drawImage(lens, m_snapshot, pixels);
    // The bars: a drag hint on top, the power below.
    QColor band = theme.color(Theme::Role::Text);
    band.setAlphaF(0.45);
    const double bar = 18;
    painter.fillRect(QRectF(lens.left(), lens.top(), lens.width(), bar), band);
    painter.fillRect(QRectF(lens.left(), lens.bottom() - bar, lens.width(), bar), band);
    painter.setPen(theme.color(Theme::Role::OnAccent));
    QFont font = painter.font();
    font.setPixelSize(9);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.drawText(QRectF(lens.left() + 8, lens.top(), lens.width() - 16, bar), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("DRAG LENS"));
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.drawText(QRectF(lens.left() + 8, lens.bottom() - bar, lens.width() - 16, bar),
                     Qt::AlignVCenter | Qt::AlignLeft, BrowserWorkspaceModel::powerText(m_model.magnifierPower()));
    // Ends the rounded clip, which would otherwise cut off the outer half of the outline's pen.
    // That half fits in the 2 pixels the mask adds around the lens.
    painter.restore();
    painter.setPen(QPen(theme.named(AccentColor::purple), 2));
    painter.drawPath(shape);
}

void BrowserMagnifierLens::mousePressEvent(QMouseEvent* event) {
    // The mask is a little larger than the lens, so a press on its rim can still arrive; ignoring
    // it passes it on to the parent widget.
    if (!lensRect().contains(event->position())) {
        event->ignore();
        return;
    }
    m_pressAt = event->position();
    m_dragging = false;
}

void BrowserMagnifierLens::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressAt) return;
    // The threshold counts only until the drag starts; after that even a move back near the press
    // point is followed.
    if (!m_dragging && QLineF(*m_pressAt, event->position()).length() < dragThreshold) return;
    m_dragging = true;
    // The centre goes to the pointer itself, so a lens grabbed near its edge jumps by that offset
    // when the drag begins.
    setCenter(event->position());
}

void BrowserMagnifierLens::mouseReleaseEvent(QMouseEvent*) {
    m_pressAt.reset();
    m_dragging = false;
}

}  // namespace nubo
