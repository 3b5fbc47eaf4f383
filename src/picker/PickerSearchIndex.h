#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <memory>
#include <utility>

namespace nubo {

// An index over one of the store's lists for the picker's search, built on a
// worker thread from a shared snapshot of that list. It answers for the list
// while the store still shares the snapshot's data; a changed list needs a
// new build. Main thread only, apart from the build itself.
template <typename Item, typename Index>
class PickerSearchIndex {
public:
    using Make = std::function<Index(const QList<Item>&)>;

    // `ready` runs on the main thread each time a build is installed.
    PickerSearchIndex(Make make, std::function<void()> ready) : m_make(std::move(make)) {
        QObject::connect(&m_watcher, &QFutureWatcherBase::finished, &m_watcher, [this, ready = std::move(ready)] {
            if (m_watcher.future().isCanceled() || m_watcher.future().resultCount() == 0)
                return;
            m_index = m_watcher.result();
            m_building = false;
            if (ready)
                ready();
        });
    }
    // The build only reads its own snapshot; let it finish rather than leave
    // a thread running into a destroyed watcher.
    ~PickerSearchIndex() { m_watcher.waitForFinished(); }
    PickerSearchIndex(const PickerSearchIndex&) = delete;
    PickerSearchIndex& operator=(const PickerSearchIndex&) = delete;

    // The index when it answers for `list`, else null.
    const Index* readyFor(const QList<Item>& list) const {
        return m_index && m_snapshot.isSharedWith(list) ? m_index.get() : nullptr;
    }

    // Starts a build for `list` unless one is ready or under way for it.
    void build(const QList<Item>& list) {
        if (m_snapshot.isSharedWith(list) && (m_index || m_building))
            return;
        // The outgoing index, its future and the old snapshot may be the last
        // owners of a whole profile's worth of strings: the worker releases
        // them, so the main thread never pays for freeing them.
        struct Outgoing {
            QList<Item> snapshot;
            std::shared_ptr<const Index> index;
            QFuture<std::shared_ptr<const Index>> future;
        };
        auto outgoing = std::make_shared<Outgoing>(
            Outgoing{std::exchange(m_snapshot, list), std::exchange(m_index, nullptr), m_watcher.future()});
        m_watcher.setFuture(QFuture<std::shared_ptr<const Index>>());
        m_building = true;
        m_watcher.setFuture(QtConcurrent::run(
            [snapshot = m_snapshot, make = m_make, outgoing = std::move(outgoing)]() mutable {
                outgoing.reset();
                return std::make_shared<const Index>(make(snapshot));
            }));
    }

private:
    Make m_make;
    QList<Item> m_snapshot;
    std::shared_ptr<const Index> m_index;
    bool m_building = false;
    QFutureWatcher<std::shared_ptr<const Index>> m_watcher;
};

}  // namespace nubo
