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
// files straight after a change). The queue object itself lives on the main thread.
class FileQueue : public QObject {
    Q_OBJECT
public:
    using Encode = std::function<QByteArray()>;
    // Everything queued up to a moment; see whenWritten().
    using Mark = quint64;

    explicit FileQueue(bool inBackground, QObject* parent = nullptr);
    ~FileQueue() override;   // lands every pending write first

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
    struct Waiter {
        QHash<QString, quint64> pending;   // path -> the generation that must land
        QString failure;
        QPointer<QObject> context;
        std::function<void(const QString&)> done;
    };

    void enqueue(Job job);
    void drain();
    void execute(Job& job);
    void landed(const QString& path, quint64 generation, const QString& failure);

    const bool m_inBackground;
    quint64 m_generation = 0;
    QHash<QString, quint64> m_queued;      // main thread: newest generation queued per path
    QHash<QString, Outcome> m_landed;      // main thread: newest outcome per path
    QList<Waiter> m_waiters;

    QMutex m_lock;
    QWaitCondition m_idle;
    std::deque<Job> m_jobs;
    bool m_draining = false;
    QThreadPool m_thread;
};

}  // namespace nubo
