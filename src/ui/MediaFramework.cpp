#include "ui/MediaFramework.h"

#include "core/WhenFinished.h"

#include <QPromise>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

#include <gst/gst.h>

#include <memory>
#include <optional>
#include <thread>

namespace nubo {

namespace {

// Touched on the window's thread only.
struct Start {
    std::optional<QFuture<void>> framework;   // the framework's own start, with its plugin scan
    std::optional<QFuture<void>> backend;     // Qt's media backend, loaded once the framework has started
};

Start& state() {
    static Start start;
    return start;
}

// The part of a background start that has not ended yet; none once all of it
// has, or when nothing was begun in the background.
std::optional<QFuture<void>> pending() {
    Start& start = state();
    if (!start.framework) return std::nullopt;
    if (!start.framework->isFinished()) return start.framework;
    // A sink made and dropped there loads the backend, so the objects made
    // later find it loaded. On Qt's own pool: the application waits for its
    // threads as it ends, so a quit meanwhile does not pull Qt from under it.
    if (!start.backend) start.backend = QtConcurrent::run([] { QVideoSink sink; });
    if (!start.backend->isFinished()) return start.backend;
    return std::nullopt;
}

}  // namespace

void MediaFramework::startInBackground() {
    Start& start = state();
    if (start.framework) return;
    auto started = std::make_shared<QPromise<void>>();
    started->start();
    start.framework = started->future();
    // Not a pool's thread: the scan may take a pool's place for many seconds.
    std::thread([started] {
        // A framework that cannot start says so when Qt starts it; this start
        // only spares the window's thread the scan.
        gst_init_check(nullptr, nullptr, nullptr);
        started->finish();
    }).detach();
}

bool MediaFramework::isReady() { return !pending(); }

void MediaFramework::whenReady(QObject* context, std::function<void()> ready) {
    const std::optional<QFuture<void>> next = pending();
    if (!next) {
        ready();
        return;
    }
    whenFinished(*next, context, [context, ready = std::move(ready)]() mutable { whenReady(context, std::move(ready)); });
}

}  // namespace nubo
