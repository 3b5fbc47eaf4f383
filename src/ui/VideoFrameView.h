#pragma once

#include <QImage>
#include <QVideoFrame>
#include <QWidget>

#include <functional>

class QVideoSink;

namespace nubo {

// A plain widget that paints the frames of its video sink, filling its
// rectangle (the overflow cut off) or fitting inside it. A QVideoWidget is a
// native window in Qt 6.4: it ignores clipping, cannot carry a badge over it
// and shows nothing offscreen; this one is drawn like any other widget.
class VideoFrameView : public QWidget {
    Q_OBJECT
public:
    enum class Scaling { Fill, Fit };

    explicit VideoFrameView(Scaling scaling, QWidget* parent = nullptr);
    ~VideoFrameView() override;

    // Hands `use` the sink to give a player, whose frames then show here:
    // at once if the media framework has started (MediaFramework), otherwise
    // once it has, the view saying meanwhile that the player is loading;
    // never if the view goes first.
    void whenSinkReady(std::function<void(QVideoSink*)> use);
    // None until the media framework has started.
    QVideoSink* videoSink() const { return m_sink; }
    Scaling scaling() const { return m_scaling; }
    bool hasFrame() const { return m_frame.isValid(); }
    // Drops the last frame, so a stopped video leaves no still picture.
    void clearFrame();

signals:
    // A new frame has arrived and will be painted.
    void frameArrived();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void makeSink();
    QRectF drawnRect(QSizeF frameSize) const;
    void convertFrame();

    Scaling m_scaling;
    QVideoSink* m_sink = nullptr;
    QVideoFrame m_frame;
    QImage m_image;   // the newest converted frame, at the size it is drawn
    bool m_converting = false;
    bool m_convertAgain = false;   // m_frame or the size changed while converting
};

}  // namespace nubo
