#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QWaitCondition>

#include <deque>
#include <functional>

namespace nubo {

// The serial queue of a store's file work. Whole-file writes are encoded and
// written on one background thread in the order they were queued, so saving a
// large profile never stalls the window; a write of a file that has not started
// yet is dropped when a newer snapshot of that file arrives. Reads queued with
// run() see every write queued before them. In inline mode every job runs at
// once on the caller's thread (stores used by tools and tests that read the
// files straight after a change). The queue keeps the newest write of a file
// whose write failed, so it can be written again before the program ends, and
// reports every such file to UnsavedFiles. The queue object itself lives on the
// main thread.
class FileQueue : public QObject {
    Q_OBJECT
public:
    using Encode = std::function<QByteArray()>;
    // Everything queued up to a moment; see whenWritten().
    using Mark = quint64;

    explicit FileQueue(bool inBackground, QObject* parent = nullptr);
    ~FileQueue() override;   // lands every pending write first; a failed one is not tried again

    bool inBackground() const { return m_inBackground; }

    // Queues the write of `path` with the bytes `encode` gives (called on the queue's thread).
    void write(const QString& path, Encode encode);
    // Counts as a write of `path` that failed for `reason` without touching the
    // file (one the store must leave alone), so whenWritten() reports it.
    void refuse(const QString& path, const QString& reason);
    // Queues `job` after everything queued so far.
    void run(std::function<void()> job);
    // Blocks until every queued job has run. Results still reach the main
    // thread through its event loop.
    void flush();
    // Queues the write of `path` again with the bytes of its newest write, when
    // that write failed and nothing newer of `path` is queued.
    void writeAgain(const QString& path);
    // Writes `path` now, on the caller's thread, after everything queued: the
    // reason when it failed (reported as any failed write is), or an empty text.
    QString writeNow(const QString& path, Encode encode);
    // The way out: lands every queued write, then writes each file whose newest
    // write failed once more, on the caller's thread, and names on stderr what
    // still cannot be written. Nothing waiting on a write is called from here:
    // the window may be going and the display gone already.
    void finish();
    // `path` was read again: what its store shows is what the file holds, and
    // the write that failed before is no longer wanted.
    void forget(const QString& path);

    Mark mark() const { return m_generation; }
    // Calls `done` on the main thread once every write queued after `since` has
    // landed (or a newer write of the same file has): with the reason of a
    // failed one, or an empty text when all were written. At once when nothing
    // is pending. Dropped when `context` is gone.
    void whenWritten(Mark since, QObject* context, std::function<void(const QString& failure)> done);

signals:
    void writeFailed(const QString& path, const QString& reason);

private:
    struct Job {
        quint64 generation = 0;
        QString path;   // empty for run() jobs
        Encode encode;
        std::function<void()> task;
    };
    struct Outcome {
        quint64 generation = 0;
        QString failure;
    };
    struct Failed {
        quint64 generation = 0;
        Encode encode;
    };
    struct Waiter {
        QHash<QString, quint64> pending;   // path -> the generation that must land
        QString failure;
        QPointer<QObject> context;
        std::function<void(const QString&)> done;
    };

    void enqueue(Job job);
    void drain();
    void execute(Job& job);
    QString writeFile(const Job& job);
    void record(const QString& path, quint64 generation, const QString& failure);
    void landed(const QString& path, quint64 generation, const QString& failure);

    const bool m_inBackground;
    quint64 m_generation = 0;
    QHash<QString, quint64> m_queued;      // main thread: newest generation queued per path
    QHash<QString, Outcome> m_landed;      // main thread: newest outcome per path
    QList<Waiter> m_waiters;

    QMutex m_lock;
    QWaitCondition m_idle;
    std::deque<Job> m_jobs;
    QHash<QString, Failed> m_failed;       // per path, its newest write while that one failed
    bool m_draining = false;
    QThreadPool m_thread;
};

}  // namespace nubo
