/*
 * Stacks a frame view above playback controls and puts off creating the media player until the
 * frame view hands over a video sink. Before that callback runs player() is null, while the
 * controls already exist, so the button and slider accessors work from construction on.
 */
#include "builder/output/document/VideoFilePreview.h"

#include "ui/PlaybackControls.h"
#include "ui/VideoFrameView.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int controlSpacing = 8;
};

}  // namespace

VideoFilePreview::VideoFilePreview(const QString& path, QWidget* parent)
    : QWidget(parent), m_path(path), m_frames(new VideoFrameView(VideoFrameView::Scaling::Fit, this)),
      m_controls(new PlaybackControls(this)) {
    setObjectName(QStringLiteral("outputVideoPreview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::controlSpacing);
    column->addWidget(m_frames, 1);
    m_controls->setContentsMargins(Look::controlSpacing, 0, Look::controlSpacing, Look::controlSpacing);
    column->addWidget(m_controls);

    // The frames say the player is loading until the media framework has started.
    m_frames->whenSinkReady([this](QVideoSink* sink) {
        // Audio output, sink and controls are attached before the source is set, so playback
        // begins with all of them in place.
        m_player = new QMediaPlayer(this);
        m_player->setAudioOutput(new QAudioOutput(m_player));
        m_player->setVideoSink(sink);
        m_controls->setPlayer(m_player);
        // The path is made absolute because a relative one would give a relative URL.
        m_player->setSource(QUrl::fromLocalFile(QFileInfo(m_path).absoluteFilePath()));
        m_player->play();
    });
}

QToolButton* VideoFilePreview::playButton() const { return m_controls->playButton(); }
QSlider* VideoFilePreview::positionSlider() const { return m_controls->positionSlider(); }

}  // namespace nubo
