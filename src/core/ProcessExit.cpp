#include "core/ProcessExit.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace nubo {

namespace {

// Never destroyed: exit() runs flushAtExit after the statics made since it was
// registered are gone, and the step must still be there to call.
std::function<void()>& flushStep() {
    static auto* const step = new std::function<void()>;
    return *step;
}

std::atomic<bool> flushing = false;

bool onMainThread() {
    const auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Main thread; once, even when a second way out comes while the first writes.
void flushOnce() {
    if (flushing.exchange(true)) return;
    if (const auto step = std::exchange(flushStep(), {})) step();
}

void flushAtExit() {
    if (flushStep()) flushOnce();
}

}  // namespace

void ProcessExit::setFlush(std::function<void()> flush) {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(flushAtExit); });
    flushStep() = std::move(flush);
}

void ProcessExit::now(int status) {
    // Whatever holds the main thread up, the process ends within the bound.
    static std::once_flag watchdog;
    std::call_once(watchdog, [status] {
        std::thread([status] {
            std::this_thread::sleep_for(std::chrono::milliseconds(flushBoundMs));
            std::fputs("Nubo: the pending changes could not be written in time.\n", stderr);
            std::_Exit(status);
        }).detach();
    });
    if (onMainThread()) {
        flushOnce();
        std::fflush(stderr);
        std::_Exit(status);
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), [status] { now(status); }, Qt::QueuedConnection);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace nubo
