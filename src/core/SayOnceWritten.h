#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <type_traits>

namespace nubo {

// Says `said` through `say` once the changes `store` took since `since` are in
// its file, or, when that write failed, what the user is told of it instead:
// a success is never said of what is not on disk. `store` is one of the
// stores that report their writes (DB, Defaults); dropped when `context` goes.
// A `say` that also takes a bool hears whether the write landed, for the work
// that follows only a success.
template <typename Store, typename Say>
void sayOnceWritten(Store& store, quint64 since, QObject* context, const QString& said, Say say) {
    store.whenWritten(since, context, [&store, said, say = std::move(say)](const QString& failure) mutable {
        const QString text = failure.isEmpty() ? said : store.saveFailedMessage(failure);
        if constexpr (std::is_invocable_v<Say&, const QString&, bool>)
            say(text, failure.isEmpty());
        else
            say(text);
    });
}

// A store's writes since a moment, handed to a caller that does not know the
// store: calls `done` while `context` lives once they have landed, with what
// the user is told of a failure, or an empty text when they are on disk.
using WhenWritten = std::function<void(QObject* context, std::function<void(const QString& notSaved)> done)>;

template <typename Store>
WhenWritten whenWrittenSince(Store& store, quint64 since) {
    return [&store, since](QObject* context, std::function<void(const QString&)> done) {
        sayOnceWritten(store, since, context, QString(), std::move(done));
    };
}

}  // namespace nubo
