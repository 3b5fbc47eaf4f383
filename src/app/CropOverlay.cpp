#include "app/CropOverlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QTimer>

namespace nubo {

namespace {

// The picture is dimmed a little so the rubber band reads as a selection.
constexpr double shade = 0.18;
constexpr int grabRetryMs = 100;

}  // namespace

CropOverlay::CropOverlay(const QPixmap& shot, const QRect& screenGeometry)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus),
      m_shot(shot) {
    setObjectName(QStringLiteral("cropOverlay"));
    setWindowTitle(QStringLiteral("Nubo crop"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::CrossCursor);
    setGeometry(screenGeometry);
    m_band = new QRubberBand(QRubberBand::Rectangle, this);
}

// Qt keeps the grabbing widget by plain pointer: a grab must not outlive us.
CropOverlay::~CropOverlay() {
    releaseKeyboard();
    releaseMouse();
}

void CropOverlay::start() {
    show();
    raise();
    // Override-redirect windows get no focus from the window manager: the
    // grabs bring Escape and the drag here while the other window stays active.
    // A grab fails until the window is mapped, so it is taken again once it is.
    takeInput();
    QTimer::singleShot(grabRetryMs, this, &CropOverlay::takeInput);
}

void CropOverlay::takeInput() {
    if (m_done) return;
    grabKeyboard();
    grabMouse(Qt::CrossCursor);
}

void CropOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(rect(), m_shot);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, shade));
    if (!m_band->isVisible()) return;
    const QRect area = m_band->geometry();
    const qreal ratio = m_shot.devicePixelRatio();
    painter.drawPixmap(area, m_shot, QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
}

QRect CropOverlay::dragged(QPoint to) const {
    // From the press point to the release point: a drag of 200 pixels is 200 wide.
    return QRect(QPoint(std::min(m_origin.x(), to.x()), std::min(m_origin.y(), to.y())),
                 QSize(std::abs(to.x() - m_origin.x()), std::abs(to.y() - m_origin.y())));
}

void CropOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) return QWidget::keyPressEvent(event);
    finish();
    emit canceled();
}

void CropOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_origin = event->position().toPoint();
    m_dragging = true;
    m_band->setGeometry(QRect(m_origin, QSize()));
    m_band->show();
    update();
}

void CropOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) return;
    m_band->setGeometry(dragged(event->position().toPoint()));
    update();
}

void CropOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) return;
    m_dragging = false;
    const QRect area = dragged(event->position().toPoint());
    finish();
    // A click without a drag selects nothing, as closing the tool would.
    if (area.isEmpty()) return emit canceled();
    const qreal ratio = m_shot.devicePixelRatio();
    const QRect pixels(QPoint(qRound(area.x() * ratio), qRound(area.y() * ratio)),
                       QSize(qRound(area.width() * ratio), qRound(area.height() * ratio)));
    emit chosen(pixels.intersected(QRect(QPoint(0, 0), m_shot.size())));
}

void CropOverlay::finish() {
    if (m_done) return;
    m_done = true;
    releaseKeyboard();
    releaseMouse();
    close();
}

}  // namespace nubo
