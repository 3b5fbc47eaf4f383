#include "ui/VideoFrameView.h"

#include "core/WhenFinished.h"
#include "ui/MediaFramework.h"
#include "ui/Theme.h"
#include "ui/VideoFrameImage.h"

#include <QPainter>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

VideoFrameView::VideoFrameView(Scaling scaling, QWidget* parent) : QWidget(parent), m_scaling(scaling) {
    MediaFramework::whenReady(this, [this] { makeSink(); });
}

// A player that outlives the view may still hand the sink a frame while the
// view is being taken apart.
VideoFrameView::~VideoFrameView() {
    if (m_sink) disconnect(m_sink, nullptr, this, nullptr);
}

void VideoFrameView::whenSinkReady(std::function<void(QVideoSink*)> use) {
    MediaFramework::whenReady(this, [this, use = std::move(use)] {
        makeSink();
        use(m_sink);
    });
}

// Only once the media framework has started: the session's first sink would
// start it on this thread.
void VideoFrameView::makeSink() {
    if (m_sink) return;
    m_sink = new QVideoSink(this);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        m_frame = frame;
        if (!m_frame.isValid()) m_image = QImage();
        convertFrame();
        emit frameArrived();
    });
    update();   // the loading note goes
}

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
    if (!m_sink) {
        QPainter painter(this);
        painter.setPen(Theme::of(this).color(Theme::Role::SecondaryText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Loading the media player…"));
        return;
    }
    if (m_image.isNull()) return;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(drawnRect(m_image.size()), m_image);
}

}  // namespace nubo
