#include "core/WorkerPool.h"

#include <QCoreApplication>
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

// Every pool hears the end first, then each is waited for.
void endPools() {
    const QMutexLocker lock(&endingLock);
    for (const Ending& ending : std::as_const(endings)) *ending.closing = true;
    for (const Ending& ending : std::as_const(endings)) {
        ending.pool->clear();
        ending.pool->waitForDone();
    }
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

}  // namespace nubo
