/*
 * Numbers jobs and refusals from one growing counter, so that of two results for a path the higher
 * number wins. In background mode a job goes from enqueue() to m_jobs, drain() runs it on the
 * worker, and its result is posted back to landed(), which records it and answers the waiters.
 * m_lock guards m_jobs, m_failed and m_draining, which both threads touch; the counter, m_queued,
 * m_landed and m_waiters are used without it and must stay on the object's own thread.
 */
#include "core/FileQueue.h"

#include "core/AtomicFile.h"
#include "core/UnsavedFiles.h"

#include <QMetaObject>
#include <QMutexLocker>

namespace nubo {

FileQueue::FileQueue(bool inBackground, QObject* parent) : QObject(parent), m_inBackground(inBackground) {
    m_thread.setMaxThreadCount(1);
    m_thread.setExpiryTimeout(10000);
}

FileQueue::~FileQueue() {
    flush();
    // flush() waits for the writes, not for their posted landed() calls, which Qt discards with
    // the object, so every path ever queued is cleared here directly.
    for (auto it = m_queued.cbegin(); it != m_queued.cend(); ++it) UnsavedFiles::cleared(it.key());
}

void FileQueue::write(const QString& path, Encode encode) {
    const quint64 generation = ++m_generation;
    m_queued.insert(path, generation);
    enqueue(Job{.generation = generation, .path = path, .encode = std::move(encode)});
}

// The refusal's number outranks writes still queued: if one has 5 and the refusal 6, record()
// ignores 5 when it lands.
void FileQueue::refuse(const QString& path, const QString& reason) {
    const quint64 generation = ++m_generation;
    m_queued.insert(path, generation);
    {
        const QMutexLocker locker(&m_lock);
        m_failed.remove(path);   // a file the store must leave alone is not written again either
    }
    landed(path, generation, reason);
}

void FileQueue::run(std::function<void()> job) { enqueue(Job{.generation = ++m_generation, .task = std::move(job)}); }

void FileQueue::enqueue(Job job) {
    if (!m_inBackground) {
        execute(job);
        return;
    }
    QMutexLocker locker(&m_lock);
    // Jobs from run() have no path and are never replaced. With A and B waiting, a new A leaves B,
    // A: the newer write moves to the back.
    if (!job.path.isEmpty()) {
        // A burst of changes writes the newest snapshot once, after what was queued before it.
        std::erase_if(m_jobs, [&](const Job& queued) { return queued.path == job.path; });
    }
    m_jobs.push_back(std::move(job));
    // A running drain() takes this job too: it clears m_draining under the same lock, and only
    // once m_jobs is empty.
    if (m_draining) return;
    m_draining = true;
    m_thread.start([this] { drain(); });
}

void FileQueue::drain() {
    for (;;) {
        Job job;
        {
            QMutexLocker locker(&m_lock);
            if (m_jobs.empty()) {
                m_draining = false;
                m_idle.wakeAll();
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs without m_lock, which writeFile() takes itself and which is not recursive.
        execute(job);
    }
}

void FileQueue::execute(Job& job) {
    if (job.task) {
        job.task();
        return;
    }
    const QString failure = writeFile(job);
    if (!m_inBackground) {
        landed(job.path, job.generation, failure);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, path = job.path, generation = job.generation, failure] { landed(path, generation, failure); },
        Qt::QueuedConnection);
}

QString FileQueue::writeFile(const Job& job) {
    QString failure;
    AtomicFile::write(job.path, job.encode(), &failure);
    // The writes of one path run in the order they were queued: this one is its newest so far.
    const QMutexLocker locker(&m_lock);
    if (failure.isEmpty()) m_failed.remove(job.path);
    else m_failed.insert(job.path, Failed{job.generation, job.encode});
    return failure;
}

void FileQueue::flush() {
    QMutexLocker locker(&m_lock);
    while (m_draining) m_idle.wait(&m_lock);
}

void FileQueue::writeAgain(const QString& path) {
    Encode encode;
    {
        const QMutexLocker locker(&m_lock);
        const auto it = m_failed.constFind(path);
        // A newer write of the file, queued or refused, says more than the failed one.
        if (it == m_failed.cend() || it->generation != m_queued.value(path)) return;
        encode = it->encode;
    }
    // m_lock is released by now, as write() leads to code that takes it again.
    write(path, std::move(encode));
}

QString FileQueue::writeNow(const QString& path, Encode encode) {
    // Without this wait an older queued write of the path could run afterwards and replace these
    // bytes.
    flush();
    const Job job{.generation = ++m_generation, .path = path, .encode = std::move(encode)};
    m_queued.insert(path, job.generation);
    const QString failure = writeFile(job);
    landed(path, job.generation, failure);
    return failure;
}

void FileQueue::finish() {
    flush();
    QList<std::pair<QString, Encode>> again;
    {
        const QMutexLocker locker(&m_lock);
        for (auto it = m_failed.cbegin(); it != m_failed.cend(); ++it) again.append({it.key(), it->encode});
    }
    for (auto& [path, encode] : again) {
        const Job job{.generation = ++m_generation, .path = path, .encode = std::move(encode)};
        m_queued.insert(path, job.generation);
        record(path, job.generation, writeFile(job));
    }
    // What is still not written, and what the store had to leave alone, is lost now: the user hears which.
    for (auto it = m_queued.cbegin(); it != m_queued.cend(); ++it) {
        const Outcome outcome = m_landed.value(it.key());
        // A differing number means the newest write's posted result has not arrived; had that
        // write failed, the loop above would have repeated and recorded it, so what is skipped was
        // written.
        if (outcome.generation != *it || outcome.failure.isEmpty()) continue;
        UnsavedFiles::nameOnExit(it.key(), outcome.failure);
    }
}

void FileQueue::forget(const QString& path) {
    {
        const QMutexLocker locker(&m_lock);
        m_failed.remove(path);
    }
    // The number stays, so an older result arriving later is still ignored.
    if (const auto it = m_landed.find(path); it != m_landed.end()) it->failure.clear();
    UnsavedFiles::cleared(path);
}

void FileQueue::record(const QString& path, quint64 generation, const QString& failure) {
    // An older write landing after a newer outcome (a refusal) does not replace it.
    if (m_landed.value(path).generation >= generation) return;
    m_landed.insert(path, Outcome{generation, failure});
    if (failure.isEmpty()) UnsavedFiles::cleared(path);
    else UnsavedFiles::failed(path, failure);
}

void FileQueue::landed(const QString& path, quint64 generation, const QString& failure) {
    record(path, generation, failure);
    if (!failure.isEmpty()) emit writeFailed(path, failure);
    for (qsizetype i = 0; i < m_waiters.size();) {
        Waiter& waiter = m_waiters[i];
        const auto it = waiter.pending.constFind(path);
        // A write replaced in the queue never lands itself: a waiter for 4 is released by 6, but
        // not by 3.
        if (it != waiter.pending.constEnd() && *it <= generation) {
            if (waiter.failure.isEmpty()) waiter.failure = failure;
            waiter.pending.erase(it);
        }
        if (!waiter.pending.isEmpty()) {
            ++i;
            continue;
        }
        // Taken out before its callback runs; i stays, as the next waiter moves into this place.
        Waiter finished = m_waiters.takeAt(i);
        if (finished.context) finished.done(finished.failure);
    }
}

void FileQueue::whenWritten(Mark since, QObject* context, std::function<void(const QString&)> done) {
    Waiter waiter{.context = context, .done = std::move(done)};
    for (auto it = m_queued.cbegin(); it != m_queued.cend(); ++it) {
        // With since at 5, a path whose newest write is 5 is passed over and one at 7 counts.
        if (*it <= since) continue;
        const Outcome outcome = m_landed.value(it.key());
        if (outcome.generation >= *it) {
            if (waiter.failure.isEmpty()) waiter.failure = outcome.failure;
        } else {
            waiter.pending.insert(it.key(), *it);
        }
    }
    if (waiter.pending.isEmpty()) {
        waiter.done(waiter.failure);
        return;
    }
    m_waiters.append(std::move(waiter));
}

}  // namespace nubo
