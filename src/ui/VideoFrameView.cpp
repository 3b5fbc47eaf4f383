#include "ui/VideoFrameView.h"

#include "core/WhenFinished.h"
#include "ui/VideoFrameImage.h"

#include <QPainter>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

VideoFrameView::VideoFrameView(Scaling scaling, QWidget* parent)
    : QWidget(parent), m_scaling(scaling), m_sink(new QVideoSink(this)) {
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        m_frame = frame;
        if (!m_frame.isValid()) m_image = QImage();
        convertFrame();
        emit frameArrived();
    });
}

// A player that outlives the view may still hand the sink a frame while the
// view is being taken apart.
VideoFrameView::~VideoFrameView() { disconnect(m_sink, nullptr, this, nullptr); }

void VideoFrameView::clearFrame() {
    m_frame = QVideoFrame();
    m_image = QImage();
    update();
}

QRectF VideoFrameView::drawnRect(QSizeF frameSize) const {
    const QSizeF area = size();
    frameSize.scale(area, m_scaling == Scaling::Fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return {(area.width() - frameSize.width()) / 2, (area.height() - frameSize.height()) / 2, frameSize.width(),
            frameSize.height()};
}

// One conversion at a time: frames that arrive meanwhile replace each other,
// and only the newest is converted next, so a slow machine drops frames
// instead of queueing them.
void VideoFrameView::convertFrame() {
    if (!m_frame.isValid() || !isVisible()) return;   // converted once shown
    if (m_converting) {
        m_convertAgain = true;
        return;
    }
    // Drawn at its size in device pixels; a frame smaller than that is
    // converted at its own size and enlarged by the painter.
    const QSize drawn = (drawnRect(m_frame.size()).size() * devicePixelRatioF()).toSize();
    const QSize size = drawn.boundedTo(m_frame.size());
    if (size.isEmpty()) return;
    m_converting = true;
    m_convertAgain = false;
    const QVideoFrame frame = m_frame;
    whenFinished(QtConcurrent::run([frame, size] { return videoFrameImage(frame, size); }), this,
                 [this, frame](QImage image) {
                     m_converting = false;
                     // A pixel format only Qt converts: on this thread, as Qt requires.
                     if (image.isNull() && frame == m_frame) image = frame.toImage();
                     if (!image.isNull() && m_frame.isValid()) {
                         m_image = std::move(image);
                         update();
                     }
                     if (m_convertAgain) convertFrame();
                 });
}

void VideoFrameView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    convertFrame();
}

void VideoFrameView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    convertFrame();
}

void VideoFrameView::paintEvent(QPaintEvent*) {
    if (m_image.isNull()) return;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(drawnRect(m_image.size()), m_image);
}

}  // namespace nubo
