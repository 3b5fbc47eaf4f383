#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <type_traits>
#include <utility>

namespace nubo {

// Runs `handler` on `context`'s thread once `future` has finished, with its
// result taken out of the future (nothing for QFuture<void>). When `context`
// is destroyed first, the handler never runs: the watcher goes with it. Qt's
// own then(context, ...) asserts in that case instead, and a window or store
// may well close while background work is still under way. Call it from
// `context`'s thread.
template <typename T, typename Handler>
void whenFinished(const QFuture<T>& future, QObject* context, Handler&& handler) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, handler = std::forward<Handler>(handler)]() mutable {
                         watcher->deleteLater();
                         // The result is moved out, not copied: a copy left in the future
                         // would be freed with the watcher, on this thread, after the
                         // handler had passed the large lists it holds elsewhere.
                         if constexpr (std::is_void_v<T>) handler();
                         else handler(watcher->future().takeResult());
                     });
    watcher->setFuture(future);
}

}  // namespace nubo
