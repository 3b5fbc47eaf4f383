#include "ui/PlaybackControls.h"

#include "ui/ThemeChanges.h"

#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QSlider>
#include <QToolButton>

namespace nubo {

namespace {

struct Look {
    static constexpr int spacing = 8;
    static constexpr int buttonSymbol = 18;
};

}  // namespace

PlaybackControls::PlaybackControls(QWidget* parent)
    : QWidget(parent), m_play(new QToolButton(this)), m_position(new QSlider(Qt::Horizontal, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Look::spacing);
    row->addWidget(m_play);
    row->addWidget(m_position, 1);
    m_play->setAutoRaise(true);
    m_position->setAccessibleName(QStringLiteral("Position"));
    connect(m_play, &QToolButton::clicked, this, [this] {
        if (!m_player) return;
        if (m_player->playbackState() == QMediaPlayer::PlayingState) m_player->pause();
        else m_player->play();
    });
    connect(m_position, &QSlider::sliderMoved, this, [this](int ms) {
        if (m_player) m_player->setPosition(ms);
    });
    setPlayer(nullptr);
}

void PlaybackControls::setPlayer(QMediaPlayer* player) {
    if (m_player) disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    m_position->setRange(0, 0);
    m_position->setEnabled(false);
    if (player) {
        connect(player, &QMediaPlayer::playbackStateChanged, this, &PlaybackControls::showPlaybackState);
        connect(player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
            m_position->setRange(0, int(ms));
            m_position->setEnabled(ms > 0);
        });
        connect(player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
            if (!m_position->isSliderDown()) m_position->setValue(int(ms));
        });
        if (player->duration() > 0) {
            m_position->setRange(0, int(player->duration()));
            m_position->setEnabled(true);
        }
        m_position->setValue(int(player->position()));
    }
    m_play->setEnabled(player != nullptr);
    showPlaybackState();
}

void PlaybackControls::showPlaybackState() {
    const bool playing = m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
    const QString label = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    m_play->setAccessibleName(label);
    m_play->setToolTip(label);
    setThemedSymbol(m_play, playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), Theme::Role::Text,
                    Look::buttonSymbol);
}

}  // namespace nubo
