#include "ui/VideoFrameView.h"

#include <QPainter>
#include <QVideoSink>

namespace nubo {

VideoFrameView::VideoFrameView(Scaling scaling, QWidget* parent)
    : QWidget(parent), m_scaling(scaling), m_sink(new QVideoSink(this)) {
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        m_frame = frame;
        m_image = QImage();   // converted only if the frame is painted
        update();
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

void VideoFrameView::paintEvent(QPaintEvent*) {
    if (!m_frame.isValid()) return;
    if (m_image.isNull()) m_image = m_frame.toImage();
    if (m_image.isNull()) return;
    const QSizeF area = size();
    QSizeF drawn = m_image.size();
    drawn.scale(area, m_scaling == Scaling::Fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target((area.width() - drawn.width()) / 2, (area.height() - drawn.height()) / 2, drawn.width(),
                        drawn.height());
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

}  // namespace nubo
