#include "ui/PlaybackControls.h"

#include "ui/BackgroundMediaPlayer.h"
#include "ui/ThemeChanges.h"

#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QProxyStyle>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

namespace nubo {

namespace {

struct Look {
    static constexpr int spacing = 8;
    static constexpr int buttonSymbol = 18;
};

// A click on the bar goes to the clicked place, as on any media bar, rather
// than a page step towards it.
class SeekBarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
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
    auto* style = new SeekBarStyle;
    style->setParent(m_position);
    m_position->setStyle(style);
    m_position->setAccessibleName(QStringLiteral("Position"));
    connect(m_play, &QToolButton::clicked, this, [this] {
        if (m_player) m_togglePlaying();
    });
    // Every move the user makes (a click, a drag, the keys, the wheel) seeks;
    // the playback's own progress sets the value without an action.
    connect(m_position, &QSlider::actionTriggered, this, [this] {
        if (m_player) m_seek(m_position->sliderPosition());
    });
    clearPlayer();
}

void PlaybackControls::setPlayer(QMediaPlayer* player) { bind(player); }

void PlaybackControls::setPlayer(BackgroundMediaPlayer* player) { bind(player); }

void PlaybackControls::clearPlayer() { bind<QMediaPlayer>(nullptr); }

// Both kinds of player report and take the same calls.
template <class Player>
void PlaybackControls::bind(Player* player) {
    if (m_player) disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    m_position->setRange(0, 0);
    m_position->setEnabled(false);
    if (player) {
        m_playing = [player] { return player->playbackState() == QMediaPlayer::PlayingState; };
        m_togglePlaying = [player] {
            if (player->playbackState() == QMediaPlayer::PlayingState) player->pause();
            else player->play();
        };
        m_seek = [player](qint64 ms) {
            // A player that has played to the end is stopped: it takes the new
            // position but shows no frame of it until it runs again. Paused
            // there, it shows the frame at once.
            if (player->playbackState() == QMediaPlayer::StoppedState) player->pause();
            player->setPosition(ms);
        };
        connect(player, &Player::playbackStateChanged, this, &PlaybackControls::showPlaybackState);
        // The player drops a seek until its media is loaded far enough to take
        // one, which comes after the length under load: till then the bar is off.
        const auto showLength = [this, player] {
            m_position->setRange(0, int(std::max<qint64>(player->duration(), 0)));
            m_position->setEnabled(player->duration() > 0 && player->isSeekable());
        };
        connect(player, &Player::durationChanged, this, showLength);
        connect(player, &Player::seekableChanged, this, showLength);
        connect(player, &Player::positionChanged, this, [this](qint64 ms) {
            if (!m_position->isSliderDown()) m_position->setValue(int(ms));
        });
        showLength();
        m_position->setValue(int(player->position()));
    }
    m_play->setEnabled(player != nullptr);
    showPlaybackState();
}

void PlaybackControls::showPlaybackState() {
    const bool playing = m_player && m_playing();
    const QString label = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    m_play->setAccessibleName(label);
    m_play->setToolTip(label);
    setThemedSymbol(m_play, playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), Theme::Role::Text,
                    Look::buttonSymbol);
}

}  // namespace nubo
