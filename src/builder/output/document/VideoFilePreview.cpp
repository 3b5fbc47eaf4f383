#include "builder/output/document/VideoFilePreview.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/VideoFrameView.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int controlSpacing = 8;
    static constexpr int buttonSymbol = 18;
};

}  // namespace

VideoFilePreview::VideoFilePreview(const QString& path, QWidget* parent)
    : QWidget(parent), m_path(path), m_frames(new VideoFrameView(VideoFrameView::Scaling::Fit, this)),
      m_player(new QMediaPlayer(this)), m_play(new QToolButton(this)), m_position(new QSlider(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("outputVideoPreview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::controlSpacing);
    column->addWidget(m_frames, 1);
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(Look::controlSpacing, 0, Look::controlSpacing, Look::controlSpacing);
    controls->addWidget(m_play);
    controls->addWidget(m_position, 1);
    column->addLayout(controls);

    m_player->setAudioOutput(new QAudioOutput(m_player));
    m_player->setVideoSink(m_frames->videoSink());
    m_position->setAccessibleName(QStringLiteral("Position"));
    m_position->setEnabled(false);
    connect(m_play, &QToolButton::clicked, this, [this] {
        if (m_player->playbackState() == QMediaPlayer::PlayingState) m_player->pause();
        else m_player->play();
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &VideoFilePreview::showPlaybackState);
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        m_position->setRange(0, int(duration));
        m_position->setEnabled(duration > 0);
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (!m_position->isSliderDown()) m_position->setValue(int(position));
    });
    connect(m_position, &QSlider::sliderMoved, m_player, [this](int position) { m_player->setPosition(position); });

    m_player->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    showPlaybackState();
    m_player->play();
}

void VideoFilePreview::showPlaybackState() {
    const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
    const QString label = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    m_play->setAccessibleName(label);
    m_play->setToolTip(label);
    m_play->setIcon(symbolIcon(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
                               Theme::of(this).color(Theme::Role::Text), Look::buttonSymbol));
}

}  // namespace nubo
