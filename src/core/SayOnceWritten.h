#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace nubo {

// Says `said` through `say` once the changes `store` took since `since` are in
// its file, or, when that write failed, what the user is told of it instead:
// a success is never said of what is not on disk. `store` is one of the
// stores that report their writes (DB, Defaults); dropped when `context` goes.
template <typename Store>
void sayOnceWritten(Store& store, quint64 since, QObject* context, const QString& said,
                    std::function<void(const QString&)> say) {
    store.whenWritten(since, context, [&store, said, say = std::move(say)](const QString& failure) {
        say(failure.isEmpty() ? said : store.saveFailedMessage(failure));
    });
}

}  // namespace nubo
