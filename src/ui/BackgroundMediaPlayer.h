#pragma once

#include <QFuture>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <functional>

class QVideoSink;

namespace nubo {

// A media player that lives on a thread of its own, so opening another source
// never holds up the window: the media backend takes the old source's
// pipeline down first, 10-40 ms on the calling thread with a QMediaPlayer, and
// the first player of a session starts the backend itself, which loads its
// plugins (seconds on a busy machine).
// Frames go to `sink`, which stays with the caller; frames of a source that
// has since been replaced are dropped. Sound plays on the default output
// unless the player is made silent.
// Its state, position and length are the player's last report on the source
// last asked for, kept on the caller's thread with the same signals as a
// QMediaPlayer's.
class BackgroundMediaPlayer : public QObject {
    Q_OBJECT
public:
    enum class Sound { Played, Silent };

    // The player's thread starts once the media framework has (MediaFramework).
    explicit BackgroundMediaPlayer(QVideoSink* sink, QObject* parent = nullptr, Sound sound = Sound::Played);
    // Waits for the player to stop and be taken down.
    ~BackgroundMediaPlayer() override;

    // Begins the media framework's start off the window's thread if nothing
    // has (MediaFramework), once a session, then opens `sample` silently with
    // a player of its own up to its first frame: the session's first player
    // would load its file's demuxer and decoder while its preview stays black
    // (seconds on a busy machine). Called as soon as something that plays
    // video on a hover appears, with that video. Finished once the sample's
    // first frame has come or the warm-up has given up on it; later calls
    // return the same warm-up.
    static QFuture<void> warmUpBackend(const QUrl& sample);

    // Where the frames go from now on.
    void setVideoSink(QVideoSink* sink);

    // Opens `source` paused at its start, so its first frame shows; an empty
    // URL, or a local file that is no regular file (a pipe, a device), leaves
    // nothing open.
    void load(const QUrl& source);
    void playFrom(qint64 positionMs);
    void play();
    void pause();
    void setPosition(qint64 positionMs);

    QMediaPlayer::PlaybackState playbackState() const { return m_state; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    bool isSeekable() const { return m_seekable; }

signals:
    void playbackStateChanged(QMediaPlayer::PlaybackState state);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    void seekableChanged(bool seekable);

private:
    class Host;
    // Runs `step` on the player's thread with the player.
    void onPlayer(std::function<void(QMediaPlayer&)> step);
    void showState(QMediaPlayer::PlaybackState state);
    void showPosition(qint64 positionMs);
    void showDuration(qint64 durationMs);
    void showSeekable(bool seekable);

    QPointer<QVideoSink> m_sink;
    QThread m_thread;
    Host* m_host;   // lives on m_thread
    int m_generation = 0;   // of the source last asked for
    QMediaPlayer::PlaybackState m_state = QMediaPlayer::StoppedState;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    bool m_seekable = false;
};

}  // namespace nubo
