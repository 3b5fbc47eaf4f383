#pragma once

#include "core/WorkerPool.h"

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

namespace nubo::test {

// Keeps every thread of the worker pool busy until it goes, so that work
// queued meanwhile waits: what a test sees then, the window sees while a
// large copy or read is on its way.
class HeldPool {
public:
    HeldPool() {
        for (int i = 0; i < m_threads; ++i)
            workerPool()->start([started = m_started, release = m_release] {   // shared: they outlive this
                started->release();
                release->acquire();
            });
        m_started->acquire(m_threads);
    }
    ~HeldPool() { m_release->release(m_threads); }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

private:
    const int m_threads = workerPool()->maxThreadCount();
    const std::shared_ptr<QSemaphore> m_started = std::make_shared<QSemaphore>();
    const std::shared_ptr<QSemaphore> m_release = std::make_shared<QSemaphore>();
};

}  // namespace nubo::test
