#include "core/WorkerPool.h"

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

}  // namespace nubo
