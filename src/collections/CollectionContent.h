#pragma once

#include "collections/DuplicateDetection.h"
#include "core/Clip.h"
#include "core/CollectionDefinition.h"
#include "core/CollectionRecord.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace nubo {

// What a content refresh can reuse while the store's data stays the same:
// the name orders and the search texts of every shortcut and record, and the
// duplicate groups. Built on the background task, never changed afterwards.
struct CollectionContentIndex {
    std::vector<qsizetype> clipOrder;     // clip positions sorted by name
    std::vector<qsizetype> recordOrder;   // record positions sorted by name
    QStringList clipText;     // per clip: folded key and name, separated by U+0000
    QStringList recordText;   // per record: folded name, alias and values, the same way
};

struct CollectionDuplicates {
    QList<DuplicateCollectionGroup> collectionGroups;
    QList<DuplicateShortcutGroup> shortcutGroups;
};

// A filtered, sorted list kept as positions into the snapshot it came from:
// a search that keeps 100,000 items shares them instead of copying each one.
template <typename T>
struct CollectionRows {
    QList<T> source;
    QList<qsizetype> rows;

    qsizetype size() const { return rows.size(); }
    bool isEmpty() const { return rows.isEmpty(); }
    const T& operator[](qsizetype i) const { return source[rows[i]]; }
    // Items [from, from + count), clipped to the list.
    QList<T> mid(qsizetype from, qsizetype count = -1) const {
        QList<T> items;
        if (from < 0 || from >= rows.size()) return items;
        const qsizetype end = count < 0 ? rows.size() : std::min(rows.size(), from + count);
        items.reserve(end - from);
        for (qsizetype i = from; i < end; ++i) items.append(source[rows[i]]);
        return items;
    }
    QList<T> list() const { return mid(0); }
};

// The copies a refresh works on; taken on the main thread, read on a worker.
struct CollectionContentRequest {
    QList<Clip> clips;
    QList<CollectionRecord> records;
    QStringList collections;
    QStringList hidden;
    bool showHiddenCollections = false;
    QSet<QString> categoryFilters;
    QString query;
    QString currentCollection;
    QHash<QString, QString> categoryByLowerName;   // every stored collection's category
    std::shared_ptr<const CollectionContentIndex> index;       // reused when set
    std::shared_ptr<const CollectionDuplicates> duplicates;    // reused when set
    std::optional<QHash<QString, int>> shortcutCounts;         // reused when set (they ignore the search)
    // When categoryByLowerName is empty and a category filter is on, the
    // table is made from these here: a library may hold 200,000 collections.
    QList<CollectionDefinition> definitions;
};

// Every stored collection's category by its lowered name; two names differing
// only in case share one entry, the first one wins.
QHash<QString, QString> collectionCategoryTable(const QStringList& collections,
                                                const QList<CollectionDefinition>& definitions);

struct CollectionContentResult {
    CollectionRows<Clip> shortcuts;
    CollectionRows<CollectionRecord> records;
    QHash<QString, int> shortcutCounts;
    std::shared_ptr<const CollectionContentIndex> index;
    std::shared_ptr<const CollectionDuplicates> duplicates;
};

// The body of the Collections page's refresh: the filtered and sorted lists
// of the current collection, the per-collection counts and the duplicate
// groups. Pure; its collators are made here, on the calling thread.
CollectionContentResult computeCollectionContent(const CollectionContentRequest& request);
std::shared_ptr<const CollectionContentIndex> buildCollectionContentIndex(const QList<Clip>& clips,
                                                                          const QList<CollectionRecord>& records);

// Text prepared for the page's search: canonical composition, then case
// folding, so composed and decomposed letters and either case match.
QString searchFolded(const QString& text);

}  // namespace nubo
