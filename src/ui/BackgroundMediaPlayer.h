#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QUrl>

class QVideoSink;

namespace nubo {

// A media player that lives on a thread of its own, so opening another source
// never holds up the window: the media backend takes the old source's
// pipeline down first, 10-40 ms on the calling thread with a QMediaPlayer.
// Frames go to `sink`, which stays with the caller; frames of a source that
// has since been replaced are dropped. Sound plays on the default output.
class BackgroundMediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit BackgroundMediaPlayer(QVideoSink* sink, QObject* parent = nullptr);
    // Waits for the player to stop and be taken down.
    ~BackgroundMediaPlayer() override;

    // Opens `source` paused at its start, so its first frame shows; an empty
    // URL leaves nothing open.
    void load(const QUrl& source);
    void playFrom(qint64 positionMs);

private:
    class Host;
    QPointer<QVideoSink> m_sink;
    QThread m_thread;
    Host* m_host;   // lives on m_thread
    int m_generation = 0;   // of the source last asked for
};

}  // namespace nubo
