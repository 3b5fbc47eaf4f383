#include "ui/BackgroundMediaPlayer.h"

#include "core/RegularFile.h"
#include "ui/MediaFramework.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QPromise>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

namespace nubo {

// The player, its sound output and its own video sink, made, used and
// destroyed on the player's thread.
class BackgroundMediaPlayer::Host : public QObject {
public:
    QMediaPlayer* player = nullptr;
    int generation = 0;   // of the source the player has open

    void build(BackgroundMediaPlayer* owner, Sound sound) {
        player = new QMediaPlayer(this);
        if (sound == Sound::Played) player->setAudioOutput(new QAudioOutput(this));
        auto* sink = new QVideoSink(this);
        player->setVideoSink(sink);
        connect(sink, &QVideoSink::videoFrameChanged, this, [this, owner](const QVideoFrame& frame) {
            report(owner, [owner, frame] {
                if (owner->m_sink) owner->m_sink->setVideoFrame(frame);
            });
        });
        connect(player, &QMediaPlayer::playbackStateChanged, this, [this, owner](QMediaPlayer::PlaybackState state) {
            report(owner, [owner, state] { owner->showState(state); });
        });
        connect(player, &QMediaPlayer::positionChanged, this, [this, owner](qint64 ms) {
            report(owner, [owner, ms] { owner->showPosition(ms); });
        });
        connect(player, &QMediaPlayer::durationChanged, this, [this, owner](qint64 ms) {
            report(owner, [owner, ms] { owner->showDuration(ms); });
        });
        // Also at each step of loading: a new source that can seek as the last
        // one could leaves the player's own signal silent.
        const auto reportSeekable = [this, owner] {
            report(owner, [owner, seekable = player->isSeekable()] { owner->showSeekable(seekable); });
        };
        connect(player, &QMediaPlayer::seekableChanged, this, reportSeekable);
        connect(player, &QMediaPlayer::mediaStatusChanged, this, reportSeekable);
    }

private:
    // Hands `shown` to the owner's thread, where it counts only while the
    // source it came from is still the one asked for.
    template <class Shown>
    void report(BackgroundMediaPlayer* owner, Shown shown) {
        QMetaObject::invokeMethod(
            owner,
            [owner, shown, generation = generation] {
                if (generation == owner->m_generation) shown();
            },
            Qt::QueuedConnection);
    }
};

namespace {

// However long a sample takes to open, the warm-up lets go of it after this.
constexpr int warmUpLimitMs = 10'000;

}  // namespace

BackgroundMediaPlayer::BackgroundMediaPlayer(QVideoSink* sink, QObject* parent, Sound sound)
    : QObject(parent), m_sink(sink), m_host(new Host) {
    // The media devices are made on this thread first, so they belong to it
    // and not to the player's thread, which ends with this object.
    QMediaDevices::defaultAudioOutput();
    m_thread.setObjectName(QStringLiteral("media player"));
    m_host->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_host, &QObject::deleteLater);
    QMetaObject::invokeMethod(m_host, [host = m_host, this, sound] { host->build(this, sound); }, Qt::QueuedConnection);
    // Once the media framework has started: a player made while it starts
    // would wait for it, and so would this object's end. What is asked of the
    // player meanwhile waits in the thread's queue, behind the build.
    MediaFramework::whenReady(this, [this] { m_thread.start(); });
}

QFuture<void> BackgroundMediaPlayer::warmUpBackend(const QUrl& sample) {
    static const QFuture<void> warmUp = [&sample] {
        auto done = std::make_shared<QPromise<void>>();
        done->start();
        MediaFramework::startInBackground();
        MediaFramework::whenReady(QCoreApplication::instance(), [done, sample] {
            if (sample.isEmpty()) {
                done->finish();
                return;
            }
            // Opened as a hover's video is, up to its first frame, then dropped.
            auto* player = new BackgroundMediaPlayer(nullptr, QCoreApplication::instance(), Sound::Silent);
            auto* frames = new QVideoSink(player);
            player->setVideoSink(frames);
            const auto finish = [done, player] {
                if (done->future().isFinished()) return;
                done->finish();
                player->deleteLater();
            };
            connect(frames, &QVideoSink::videoFrameChanged, player, [finish](const QVideoFrame& frame) {
                if (frame.isValid()) finish();
            });
            // However long the file takes to open, the warm-up lets go of it in the end.
            QTimer::singleShot(warmUpLimitMs, player, finish);
            player->load(sample);
        });
        return done->future();
    }();
    return warmUp;
}

// The host, and with it the player, goes once the thread's loop has ended;
// with the thread never started, nothing was built on it.
BackgroundMediaPlayer::~BackgroundMediaPlayer() {
    if (!m_thread.isRunning() && !m_thread.isFinished()) {
        delete m_host;
        return;
    }
    m_thread.quit();
    m_thread.wait();
}

void BackgroundMediaPlayer::setVideoSink(QVideoSink* sink) { m_sink = sink; }

void BackgroundMediaPlayer::onPlayer(std::function<void(QMediaPlayer&)> step) {
    QMetaObject::invokeMethod(m_host, [host = m_host, step = std::move(step)] { step(*host->player); },
                              Qt::QueuedConnection);
}

void BackgroundMediaPlayer::load(const QUrl& requested) {
    // The media backend opens a local file on the player's thread as the
    // source is set: a pipe's open waits there for a writer for good, and so
    // would every later source and this player's end, which waits for its
    // thread. A local file that is no regular file is never handed over;
    // nothing is open then, as for a file the player cannot read.
    const QUrl source =
        requested.isLocalFile() && !RegularFile::refusal(requested.toLocalFile()).isEmpty() ? QUrl() : requested;
    const int generation = ++m_generation;
    // Nothing of the former source is shown from now on.
    showState(QMediaPlayer::StoppedState);
    showPosition(0);
    showDuration(0);
    showSeekable(false);
    QMetaObject::invokeMethod(
        m_host,
        [host = m_host, source, generation] {
            host->player->stop();
            host->generation = generation;
            host->player->setSource(source);
            if (!source.isEmpty()) host->player->pause();
        },
        Qt::QueuedConnection);
}

void BackgroundMediaPlayer::playFrom(qint64 positionMs) {
    onPlayer([positionMs](QMediaPlayer& player) {
        player.setPosition(positionMs);
        player.play();
    });
}

void BackgroundMediaPlayer::play() {
    onPlayer([](QMediaPlayer& player) { player.play(); });
}

void BackgroundMediaPlayer::pause() {
    onPlayer([](QMediaPlayer& player) { player.pause(); });
}

void BackgroundMediaPlayer::setPosition(qint64 positionMs) {
    onPlayer([positionMs](QMediaPlayer& player) { player.setPosition(positionMs); });
}

void BackgroundMediaPlayer::showState(QMediaPlayer::PlaybackState state) {
    if (state == m_state) return;
    m_state = state;
    emit playbackStateChanged(state);
}

void BackgroundMediaPlayer::showPosition(qint64 positionMs) {
    if (positionMs == m_position) return;
    m_position = positionMs;
    emit positionChanged(positionMs);
}

void BackgroundMediaPlayer::showDuration(qint64 durationMs) {
    if (durationMs == m_duration) return;
    m_duration = durationMs;
    emit durationChanged(durationMs);
}

void BackgroundMediaPlayer::showSeekable(bool seekable) {
    if (seekable == m_seekable) return;
    m_seekable = seekable;
    emit seekableChanged(seekable);
}

}  // namespace nubo
