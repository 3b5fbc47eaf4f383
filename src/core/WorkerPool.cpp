#include "core/WorkerPool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace nubo {

QThreadPool* workerPool() {
    // Never destroyed: work may still be finishing while the application exits.
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        threads->setObjectName(QStringLiteral("nubo worker pool"));
        return threads;
    }();
    return pool;
}

namespace {

struct Ending {
    QThreadPool* pool;
    std::atomic<bool>* closing;
};

QMutex endingLock;
QList<Ending> endings;

// Every pool hears the end first and drops the work not yet started.
void closePools() {
    for (const Ending& ending : std::as_const(endings)) {
        *ending.closing = true;
        ending.pool->clear();
    }
}

// Then each is waited for, as the application ends after a quit that had them
// end already, or one that never did (a test's application).
void endPools() {
    const QMutexLocker lock(&endingLock);
    closePools();
    for (const Ending& ending : std::as_const(endings)) ending.pool->waitForDone();
}

}  // namespace

QThreadPool* poolEndingWithTheApplication(const char* name, int threads, std::atomic<bool>& closing) {
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(threads);
    pool->setObjectName(QString::fromLatin1(name));
    const QMutexLocker lock(&endingLock);
    if (endings.isEmpty()) qAddPostRoutine(endPools);
    endings.append({pool, &closing});
    return pool;
}

bool endPoolsWithin(int boundMs) {
    const QDeadlineTimer deadline(boundMs);
    QList<QThreadPool*> pools{workerPool(), QThreadPool::globalInstance()};
    {
        const QMutexLocker lock(&endingLock);
        closePools();
        for (const Ending& ending : std::as_const(endings)) pools.prepend(ending.pool);
    }
    return std::all_of(pools.cbegin(), pools.cend(), [&](QThreadPool* pool) {
        return pool->waitForDone(int(deadline.remainingTime()));
    });
}

}  // namespace nubo
