/*
 * Works out which shortcuts the list shows and which page of them, filtering off the window's
 * thread. A change of section, search or filter ends in refreshVisibleClips, which copies the
 * store's lists and the filters into a Snapshot and hands it to m_runner. The result comes back as
 * positions, not shortcuts, and visibleClips and pagedClips look them up in m_visibleSource, the
 * very list they were computed from. A generation number drops results that a later refresh has
 * overtaken. Turning a page just moves m_currentPage over the positions already held.
 */
#include "shortcuts/list/ShortcutListModel.h"

#include "core/BuiltInCollections.h"
#include "core/Collation.h"
#include "core/DB.h"
#include "core/ShortcutFilter.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace nubo {

namespace {

bool containsIgnoringCase(const QStringList& names, const QString& name) {
    return names.contains(name, Qt::CaseInsensitive);
}

// The result points into `definitions`, so it must not outlive that list; null means no name
// matched. The first match wins, as in the index refreshVisibleClips builds.
const CollectionDefinition* definitionNamed(const QList<CollectionDefinition>& definitions, const QString& name) {
    for (const CollectionDefinition& definition : definitions)
        if (definition.name.compare(name, Qt::CaseInsensitive) == 0) return &definition;
    return nullptr;
}

// True when `next` lists only shortcuts `shown` lists: the same shortcuts and
// filters, and a query that narrows the one shown.
bool narrowsVisibleList(const ShortcutListModel::Snapshot& shown, const ShortcutListModel::Snapshot& next) {
    // Equal data pointers and sizes mean both lists share one array, so 100,000 shortcuts need no
    // comparing. The shown snapshot keeps its own hold on that array: a store change makes a new
    // one instead of altering this one, and the address cannot be reused.
    return shown.clips.constData() == next.clips.constData() && shown.clips.size() == next.clips.size()
        && shown.hidden == next.hidden && shown.section == next.section && shown.collection == next.collection
        && shown.category == next.category && shown.includeHidden == next.includeHidden
        && shown.categoryByCollection == next.categoryByCollection && queryNarrows(shown.query, next.query);
}

}  // namespace

// Reads the snapshot alone, never the model or the store, because m_runner calls it on a pool
// thread. The positions returned index s.clips.
QList<qsizetype> ShortcutListModel::filterVisiblePositions(const Snapshot& s) {
    QList<qsizetype> list = filterShortcutPositions(s.clips, s.hidden, s.query, s.section, s.collection,
                                                    s.includeHidden, s.within ? &*s.within : nullptr);
    if (s.section == myShortcuts && s.collection != allCollections) {
        // A shortcut can be in several collections; one that matches is enough to keep it.
        list.removeIf([&](qsizetype i) { return !containsIgnoringCase(s.clips[i].allGroups(), s.collection); });
    }
    if (s.category != allCategories) {
        const auto categoryOf = [&](const QString& name) {
            // The table's keys are lower-cased with toLower() in refreshVisibleClips, so the
            // lookup must fold the same way. A shortcut may name a collection the table lacks; its
            // category is then suggested from the name.
            const auto found = s.categoryByCollection.constFind(name.toLower());
            return found != s.categoryByCollection.cend() ? *found : suggestedWexaCategory(name, QString());
        };
        list.removeIf([&](qsizetype i) {
            const QStringList groups = s.clips[i].allGroups();
            // none_of is true for an empty list, so a shortcut without groups drops out under any
            // category filter.
            return std::none_of(groups.cbegin(), groups.cend(), [&](const QString& group) {
                return categoryOf(group).compare(s.category, Qt::CaseInsensitive) == 0;
            });
        });
    }
    return list;
}

QList<Clip> ShortcutListModel::filterVisibleClips(const Snapshot& snapshot) {
    QList<Clip> clips;
    for (qsizetype i : filterVisiblePositions(snapshot)) clips.append(snapshot.clips[i]);
    return clips;
}

ShortcutListModel::ShortcutListModel(DB& db, QObject* parent) : QObject(parent), m_db(db) {
    m_runner = [](Snapshot snapshot) {
        // The task owns its snapshot, so the store may change while it runs.
        return QtConcurrent::run([snapshot = std::move(snapshot)] { return filterVisiblePositions(snapshot); });
    };
    // Each clipsChanged starts the timer afresh, so a burst of store changes costs one refresh,
    // clipsSettleMs after the last of them.
    m_clipsSettle.setSingleShot(true);
    m_clipsSettle.setInterval(clipsSettleMs);
    connect(&m_clipsSettle, &QTimer::timeout, this, &ShortcutListModel::refreshVisibleClips);
    // A store change keeps the page; the user did not ask for another list.
    connect(&m_db, &DB::clipsChanged, &m_clipsSettle, qOverload<>(&QTimer::start));
    connect(&m_db, &DB::hiddenCollectionsChanged, this, &ShortcutListModel::refreshVisibleClips);
    connect(&m_db, &DB::searchChanged, this, &ShortcutListModel::resetPageAndRefresh);
}

void ShortcutListModel::setSection(const QString& section) {
    if (section == m_section) return;
    // Set before the search is emptied below: the refresh that searchChanged sets off already
    // reads m_section.
    m_section = section;
    emit sectionChanged(section);
    setPage(0);
    // Emptying the search refreshes through searchChanged; refresh once more
    // anyway so the new section is applied even when the search was empty.
    if (section == QStringLiteral("Collections")) m_db.setSearch(QString());
    refreshVisibleClips();
}

void ShortcutListModel::setCollectionFilter(const QString& collection) {
    if (collection == m_collectionFilter) return;
    m_collectionFilter = collection;
    emit collectionFilterChanged(collection);
    resetPageAndRefresh();
}

void ShortcutListModel::collectionsSaved(const QStringList& names) {
    // When the filter is already allCollections, setCollectionFilter returns at once and nothing
    // is refreshed.
    if (!names.contains(m_collectionFilter) || isHidden(m_collectionFilter)) setCollectionFilter(allCollections);
}

void ShortcutListModel::hiddenCollectionsSaved() {
    if (isHidden(m_collectionFilter)) setCollectionFilter(allCollections);
}

void ShortcutListModel::chooseCategory(const QString& category) {
    // Must come before the check below, since shortcutsCollectionOptions() reads it. A chosen
    // collection outside the new category would leave a list with a filter its own options no
    // longer offer.
    m_shortcutsCategoryFilter = category;
    if (m_shortcutCollectionFilter != allCollections &&
        !containsIgnoringCase(shortcutsCollectionOptions(), m_shortcutCollectionFilter))
        m_shortcutCollectionFilter = allCollections;
    emit filtersChanged();
    resetPageAndRefresh();
}

void ShortcutListModel::chooseCollection(const QString& collection) {
    m_shortcutCollectionFilter = collection;
    emit filtersChanged();
    resetPageAndRefresh();
}

void ShortcutListModel::setShowHiddenInShortcuts(bool show) {
    m_showHiddenInShortcuts = show;
    // A hidden collection leaves the options once hidden ones are not shown, so it cannot stay
    // chosen.
    if (!show && isHidden(m_shortcutCollectionFilter)) m_shortcutCollectionFilter = allCollections;
    emit filtersChanged();
    resetPageAndRefresh();
}

void ShortcutListModel::clearFilters() {
    m_shortcutsCategoryFilter = allCategories;
    m_shortcutCollectionFilter = allCollections;
    emit filtersChanged();
    resetPageAndRefresh();
}

void ShortcutListModel::forgetFilters() {
    m_showHiddenInShortcuts = false;
    if (m_collectionFilter != allCollections) {
        // Set directly, not through setCollectionFilter, which would start a refresh that the one
        // in clearFilters overtakes at once.
        m_collectionFilter = allCollections;
        emit collectionFilterChanged(m_collectionFilter);
    }
    clearFilters();
}

bool ShortcutListModel::filtersActive() const {
    // Showing hidden collections does not count as a filter, and clearFilters leaves it as it is.
    return m_shortcutsCategoryFilter != allCategories || m_shortcutCollectionFilter != allCollections;
}

QString ShortcutListModel::categoryOf(const QString& name) const {
    return collectionCategory(name, definitionNamed(m_db.collectionDefinitions(), name));
}

bool ShortcutListModel::isHidden(const QString& name) const {
    return containsIgnoringCase(m_db.hiddenCollections(), name);
}

QStringList ShortcutListModel::shortcutsCollectionCategories() const {
    QStringList categories;
    for (const QString& name : m_db.collections()) {
        if (!m_showHiddenInShortcuts && isHidden(name)) continue;
        const QString category = categoryOf(name);
        if (!categories.contains(category)) categories << category;
    }
    const QCollator collator = caseInsensitiveCollator();
    std::sort(categories.begin(), categories.end(), collator);
    categories.removeAll(allCategories);   // listed once, at the top
    categories.prepend(allCategories);
    return categories;
}

QStringList ShortcutListModel::shortcutsCollectionOptions() const {
    QStringList options;
    for (const QString& name : m_db.collections()) {
        if (!m_showHiddenInShortcuts && isHidden(name)) continue;
        if (m_shortcutsCategoryFilter != allCategories &&
            categoryOf(name).compare(m_shortcutsCategoryFilter, Qt::CaseInsensitive) != 0)
            continue;
        options << name;
    }
    return options;
}

// Rounds up: with 50 to a page, 101 shortcuts give (101 + 49) / 50 = 3 pages, and none give 0.
int ShortcutListModel::pageCount(int total) { return (total + shortcutPageSize - 1) / shortcutPageSize; }

void ShortcutListModel::previousPage() { setPage(std::max(m_currentPage - 1, 0)); }

void ShortcutListModel::nextPage() {
    // With an empty list the last page works out as 0 - 1 = -1; the outer max brings it back to 0.
    setPage(std::max(std::min(m_currentPage + 1, pageCount(int(m_visiblePositions.size())) - 1), 0));
}

QList<Clip> ShortcutListModel::visibleClips() const {
    QList<Clip> clips;
    clips.reserve(m_visiblePositions.size());
    // The store may already hold a newer list, where these positions would mean other shortcuts.
    for (qsizetype i : m_visiblePositions) clips.append(m_visibleSource[i]);
    return clips;
}

QList<Clip> ShortcutListModel::pagedClips() const {
    const qsizetype start = qsizetype(m_currentPage) * shortcutPageSize;
    QList<Clip> page;
    // A start past the end gives an empty page.
    for (qsizetype i = start; i < std::min(start + shortcutPageSize, m_visiblePositions.size()); ++i)
        page.append(m_visibleSource[m_visiblePositions[i]]);
    return page;
}

// Does not check the range: callers pass a page already held within bounds.
void ShortcutListModel::setPage(int page) {
    if (page == m_currentPage) return;
    m_currentPage = page;
    emit currentPageChanged(page);
}

void ShortcutListModel::resetPageAndRefresh() {
    setPage(0);
    refreshVisibleClips();
}

void ShortcutListModel::refreshVisibleClips() {
    m_clipsSettle.stop();   // this refresh already sees the latest store
    // If refresh 7 starts while 6 is running, 6 finds the number changed when it ends and is
    // dropped, whichever finishes first.
    const int generation = ++m_listFilterGeneration;
    Snapshot snapshot{.clips = m_db.clips(),
                      .hidden = m_db.hiddenCollections(),
                      .query = m_db.search(),
                      .section = m_section};
    // The shortcuts section has its own collection, category and hidden choices; other sections
    // use m_collectionFilter and no category.
    if (m_section == myShortcuts) {
        snapshot.collection = m_shortcutCollectionFilter;
        snapshot.category = m_shortcutsCategoryFilter;
        snapshot.includeHidden = m_showHiddenInShortcuts;
    } else {
        snapshot.collection = m_collectionFilter;
        snapshot.category = allCategories;
    }
    // Only a category filter reads the table. The definitions are indexed
    // once, not searched per collection: a library can hold 200,000
    // collections, and this runs on every keystroke.
    if (snapshot.category != allCategories) {
        QHash<QString, const CollectionDefinition*> definitions;
        for (const CollectionDefinition& definition : m_db.collectionDefinitions()) {
            const QString folded = definition.name.toCaseFolded();
            if (!definitions.contains(folded)) definitions.insert(folded, &definition);   // the first one wins
        }
        // Two names differing only in case share one entry; the first one wins.
        for (const QString& name : m_db.collections()) {
            const QString lowered = name.toLower();
            if (!snapshot.categoryByCollection.contains(lowered))
                snapshot.categoryByCollection.insert(lowered,
                                                     collectionCategory(name, definitions.value(name.toCaseFolded())));
        }
    }

    // A longer query over the same shortcuts and filters only narrows the list
    // shown: scan just that. A refresh still running does not matter, it only
    // lists more.
    if (m_visibleFilter && narrowsVisibleList(*m_visibleFilter, snapshot)) snapshot.within = m_visiblePositions;

    // A watcher owned by the model: when the model goes away first, the
    // result simply has nobody to reach (a context-bound continuation would
    // abort instead).
    auto* watcher = new QFutureWatcher<QList<qsizetype>>(this);
    Snapshot filter = snapshot;
    // The result equals a full scan's, so the filter remembered with it needs no `within`; keeping
    // it would hold the earlier positions in memory.
    filter.within.reset();
    connect(watcher, &QFutureWatcher<QList<qsizetype>>::finished, this,
            [this, watcher, generation, filter = std::move(filter)]() mutable {
        // Comes before the early return, so that an overtaken refresh gives up its watcher too.
        watcher->deleteLater();
        if (generation != m_listFilterGeneration || watcher->future().resultCount() == 0) return;   // a newer refresh owns the list
        // The list given up may be the last hold on 100,000 replaced shortcuts: free them off the window's thread.
        QThreadPool::globalInstance()->start([released = std::exchange(m_visibleSource, filter.clips)] {});
        // Source, positions and filter are all replaced before a signal goes out, so a listener
        // never reads new positions against the old list.
        m_visiblePositions = watcher->future().result();
        m_visibleFilter = std::move(filter);
        const int pages = pageCount(int(m_visiblePositions.size()));
        // A list that shrank may no longer have the current page: at index 4, with 3 pages left,
        // it moves to 2. An empty list gives page 0.
        setPage(std::min(m_currentPage, std::max(pages, 1) - 1));
        emit visibleClipsChanged();
    });
    // Started after the connection is made, so that a quick finish is not missed, and after
    // `filter` was copied, since the snapshot is moved away here.
    watcher->setFuture(m_runner(std::move(snapshot)));
}

}  // namespace nubo
