#include "ui/BackgroundMediaPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

namespace nubo {

// The player, its sound output and its own video sink, made, used and
// destroyed on the player's thread.
class BackgroundMediaPlayer::Host : public QObject {
public:
    QMediaPlayer* player = nullptr;
    int generation = 0;   // of the source the player has open

    void build(BackgroundMediaPlayer* owner) {
        player = new QMediaPlayer(this);
        player->setAudioOutput(new QAudioOutput(this));
        auto* sink = new QVideoSink(this);
        player->setVideoSink(sink);
        connect(sink, &QVideoSink::videoFrameChanged, this, [this, owner](const QVideoFrame& frame) {
            QMetaObject::invokeMethod(
                owner,
                [owner, frame, generation = generation] {
                    if (generation == owner->m_generation && owner->m_sink) owner->m_sink->setVideoFrame(frame);
                },
                Qt::QueuedConnection);
        });
    }
};

BackgroundMediaPlayer::BackgroundMediaPlayer(QVideoSink* sink, QObject* parent)
    : QObject(parent), m_sink(sink), m_host(new Host) {
    // The media devices are made on this thread first, so they belong to it
    // and not to the player's thread, which ends with this object.
    QMediaDevices::defaultAudioOutput();
    m_thread.setObjectName(QStringLiteral("media player"));
    m_host->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_host, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(m_host, [host = m_host, this] { host->build(this); }, Qt::QueuedConnection);
}

// The host, and with it the player, goes once the thread's loop has ended.
BackgroundMediaPlayer::~BackgroundMediaPlayer() {
    m_thread.quit();
    m_thread.wait();
}

void BackgroundMediaPlayer::load(const QUrl& source) {
    const int generation = ++m_generation;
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
    QMetaObject::invokeMethod(
        m_host,
        [host = m_host, positionMs] {
            host->player->setPosition(positionMs);
            host->player->play();
        },
        Qt::QueuedConnection);
}

}  // namespace nubo
