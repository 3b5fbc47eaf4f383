/*
 * Computes what the collections page shows from one request: the matching rows in name order, the
 * shortcut counts per collection and the duplicate groups. The main pass marks matching entries in
 * store order, then walks the index's name order and appends the marked positions, so a search
 * sorts nothing anew. Index, counts and duplicates handed in with the request are reused; missing
 * ones are computed and returned, so a caller can pass them in again. The duplicate search runs
 * beside the main pass, reads the same request and is joined at the end.
 */
#include "collections/CollectionContent.h"

#include "collections/ClipGroups.h"
#include "core/BuiltInCollections.h"
#include "core/Collation.h"
#include "core/WorkerPool.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>

namespace nubo {

namespace {

// Matched exactly, case included, unlike the membership tests below, which ignore case.
const QString allCollectionsName = QStringLiteral("All collections");
// Stands between joined fields so that a query cannot match across their border: key "ab" and name
// "cd" are not found by "bc".
constexpr QChar fieldBreak(0);

// The order a file browser uses: case ignored, runs of digits by value.
std::vector<qsizetype> standardOrder(qsizetype count, const std::function<const QString&(qsizetype)>& nameAt) {
    const QCollator collator = fileBrowserCollator();
    // One sort key per name is made up front, which is cheaper than collating two strings at every
    // comparison of the sort.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(count);
    for (qsizetype i = 0; i < count; ++i) keys.push_back(collator.sortKey(nameAt(i)));
    std::vector<qsizetype> order(count);
    for (qsizetype i = 0; i < count; ++i) order[i] = i;
    // Stable, so entries with equal names stay in store order and do not swap places between
    // refreshes.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
    return order;
}

// Counts per spelling. Shortcuts of one collection mostly follow each other,
// so the last entry is kept at hand instead of hashing the name again.
class Counter {
public:
    explicit Counter(QHash<QString, int>& counts) : m_counts(counts) {}
    void add(const QString& name) {
        // Shared copies of a string have the same data pointer, so a repeated name is mostly
        // recognised without comparing characters. The comparison respects case: "Work" and "work"
        // are counted apart.
        if (!m_last || (name.constData() != m_lastName.constData() && name != m_lastName)) {
            m_last = &m_counts[name];   // earlier pointers may move on insertion; only this one is kept
            m_lastName = name;
        }
        ++*m_last;
    }

private:
    QHash<QString, int>& m_counts;
    QString m_lastName;
    // Points into the hash, so nothing else may insert into it while this object is counting.
    int* m_last = nullptr;
};

// One refresh over the copies of its request.
class Refresh {
public:
    explicit Refresh(const CollectionContentRequest& r)
        : m_r(r), m_all(r.currentCollection == allCollectionsName), m_categories(r.categoryByLowerName) {
        // Without a category filter no category is ever looked up, so the table is left unbuilt.
        if (m_categories.isEmpty() && !r.categoryFilters.isEmpty())
            m_categories = collectionCategoryTable(r.collections, r.definitions);
    }

    bool hidden(const QString& name) const {
        return !m_r.showHiddenCollections && m_r.hidden.contains(name, Qt::CaseInsensitive);
    }
    // A name missing from the table, such as one a shortcut carries but the collection list lacks,
    // gets a suggested category instead.
    QString category(const QString& name) const {
        const auto found = m_categories.constFind(name.toLower());
        return found != m_categories.cend() ? *found : suggestedWexaCategory(name, QString());
    }
    bool passes(const QString& category) const {
        if (m_r.categoryFilters.isEmpty()) return true;
        for (const QString& filter : m_r.categoryFilters)
            if (filter.compare(category, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
    bool categoryPasses(const QString& name) const { return m_r.categoryFilters.isEmpty() || passes(category(name)); }

    // One collection that is not hidden is enough: a shortcut in hidden "A" and shown "B" stays.
    bool visible(const Clip& clip) const {
        if (m_r.showHiddenCollections || m_r.hidden.isEmpty()) return true;
        bool any = false;
        forEachGroup(clip, [&](const QString& name) { any = any || !hidden(name); });
        return any;
    }

    CollectionContentResult run() {
        CollectionContentResult result;
        // The duplicate searches take as long as everything else together: they
        // run beside it, on another worker (or here, when none is free).
        QFuture<std::shared_ptr<const CollectionDuplicates>> pendingDuplicates;
        if (m_r.duplicates) result.duplicates = m_r.duplicates;
        else pendingDuplicates = QtConcurrent::run(workerPool(), [this] { return duplicates(); });
        // A reused index must come from the same shortcuts and records in the same positions. The
        // passes below read it by position without comparing sizes, so a stale one would give
        // wrong rows or read past its end.
        result.index = m_r.index ? m_r.index : buildCollectionContentIndex(m_r.clips, m_r.records);
        const QString needle = searchFolded(m_r.query);
        const bool searching = !needle.isEmpty();
        // Codes are shown with "\" and stored with "/": a code typed as shown finds its shortcut.
        const QString storedCode = needle.startsWith(u'\\') ? u'/' + needle.mid(1) : QString();
        // A query "\Sig" folds to "\sig" and is looked for as it stands and as "/sig", so a name
        // that really contains the backslash is found too.
        const auto clipMatches = [&](qsizetype i) {
            const QString& text = result.index->clipText[i];
            return text.contains(needle) || (!storedCode.isEmpty() && text.contains(storedCode));
        };
        // Worked out once because it is the same for each shortcut. When the open collection fails
        // the category filter, no shortcut becomes a member and the list stays empty.
        const bool currentPasses = !m_all && categoryPasses(m_r.currentCollection);

        // One pass in store order (the lists are far larger than any cache),
        // marking what stays; the marks are then read in name order.
        const qsizetype clipCount = m_r.clips.size();
        std::vector<char> keep(size_t(clipCount), 0);
        qsizetype kept = 0;
        // Counts handed in are already complete; adding to them would double every number.
        const bool counting = !m_r.shortcutCounts;
        if (!counting) result.shortcutCounts = *m_r.shortcutCounts;
        Counter counts(result.shortcutCounts);
        for (qsizetype i = 0; i < clipCount; ++i) {
            const Clip& clip = m_r.clips[i];
            if (!visible(clip)) continue;
            // With all collections shown and a filter on, one passing collection brings the
            // shortcut into the base list. With a single collection open it is there from the
            // start, so the other collections are counted too.
            bool inBase = !m_all || m_r.categoryFilters.isEmpty();
            bool member = m_all;
            forEachGroup(clip, [&](const QString& name) {
                if (m_all && !inBase && categoryPasses(name)) inBase = true;
                if (!m_all && !member && currentPasses && name.compare(m_r.currentCollection, Qt::CaseInsensitive) == 0)
                    member = true;
            });
            if (!inBase) continue;
            // Every shortcut of the base list is counted; the list keeps those of the current collection.
            if (counting) {
                // Each collection is judged by itself: a shortcut in shown "A" and hidden "B" adds
                // to "A" alone. This comes before the search test, which keeps the counts
                // independent of the query.
                forEachGroup(clip, [&](const QString& name) {
                    if (!hidden(name) && categoryPasses(name)) counts.add(name);
                });
            }
            if (member && (!searching || clipMatches(i))) {
                keep[size_t(i)] = 1;
                ++kept;
            }
        }
        result.shortcuts.source = m_r.clips;
        result.shortcuts.rows.reserve(kept);
        // Walking the name order yields sorted rows without a sort: order 2, 0, 1 with marks on 0
        // and 2 gives rows 2, 0. Nothing is walked when nothing was kept.
        for (qsizetype i = 0; kept > 0 && i < clipCount; ++i) {
            const qsizetype at = result.index->clipOrder[size_t(i)];
            if (keep[size_t(at)]) result.shortcuts.rows.append(at);
        }

        const qsizetype recordCount = m_r.records.size();
        keep.assign(size_t(recordCount), 0);
        kept = 0;
        for (qsizetype i = 0; i < recordCount; ++i) {
            const CollectionRecord& record = m_r.records[i];
            const bool member = m_all ? categoryPasses(record.collection)
                                      : record.collection.compare(m_r.currentCollection, Qt::CaseInsensitive) == 0;
            // A record has a single collection, so hiding that one hides the record, where a
            // shortcut may stay through another.
            if (!member || hidden(record.collection)) continue;
            if (searching && !result.index->recordText[i].contains(needle)) continue;
            keep[size_t(i)] = 1;
            ++kept;
        }
        result.records.source = m_r.records;
        result.records.rows.reserve(kept);
        for (qsizetype i = 0; kept > 0 && i < recordCount; ++i) {
            const qsizetype at = result.index->recordOrder[size_t(i)];
            if (keep[size_t(at)]) result.records.rows.append(at);
        }
        // Blocks until the parallel search is done, which also ensures that its task no longer
        // uses `this` when the object goes away.
        if (!result.duplicates) result.duplicates = pendingDuplicates.result();
        return result;
    }

private:
    // May run on another thread while run() fills its result, so it writes to nothing but its own
    // object.
    std::shared_ptr<const CollectionDuplicates> duplicates() const {
        auto found = std::make_shared<CollectionDuplicates>();
        QStringList visibleNames;
        for (const QString& name : m_r.collections)
            if (!hidden(name)) visibleNames.append(name);
        found->collectionGroups = findDuplicateCollections(visibleNames, m_r.clips, m_r.records);
        QList<Clip> visibleClips;
        for (const Clip& clip : m_r.clips)
            if (visible(clip)) visibleClips.append(clip);
        found->shortcutGroups = findDuplicateShortcuts(visibleClips);
        return found;
    }

    // Not a copy: the request must outlive this object.
    const CollectionContentRequest& m_r;
    const bool m_all;
    QHash<QString, QString> m_categories;
};

}  // namespace

QHash<QString, QString> collectionCategoryTable(const QStringList& collections,
                                                const QList<CollectionDefinition>& definitions) {
    // Inserted from the last so that the first definition of a name wins.
    QHash<QString, qsizetype> first;
    for (qsizetype i = definitions.size() - 1; i >= 0; --i) first.insert(definitions[i].name.toCaseFolded(), i);
    QHash<QString, QString> table;
    for (const QString& name : collections) {
        // Must be lowered the same way as in Refresh::category(), or lookups would miss and fall
        // back to suggestions.
        const QString lowered = name.toLower();
        if (table.contains(lowered)) continue;
        const auto found = first.constFind(name.toCaseFolded());
        table.insert(lowered, collectionCategory(name, found == first.cend() ? nullptr : &definitions[*found]));
    }
    return table;
}

QString searchFolded(const QString& text) {
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

std::shared_ptr<const CollectionContentIndex> buildCollectionContentIndex(const QList<Clip>& clips,
                                                                          const QList<CollectionRecord>& records) {
    auto index = std::make_shared<CollectionContentIndex>();
    // The spelled-out reference type matters: a plain lambda would return a copy, and the
    // reference passed on by std::function would then point to a destroyed string.
    index->clipOrder = standardOrder(clips.size(), [&](qsizetype i) -> const QString& { return clips[i].name; });
    index->recordOrder = standardOrder(records.size(), [&](qsizetype i) -> const QString& { return records[i].name; });
    index->clipText.reserve(clips.size());
    for (const Clip& clip : clips) index->clipText.append(searchFolded(clip.key + fieldBreak + clip.name));
    index->recordText.reserve(records.size());
    for (const CollectionRecord& record : records) {
        QString text = record.name + fieldBreak + record.alias;
        for (const QString& value : record.values) text += fieldBreak + value;
        index->recordText.append(searchFolded(text));
    }
    return index;
}

CollectionContentResult computeCollectionContent(const CollectionContentRequest& request) {
    return Refresh(request).run();
}

}  // namespace nubo
