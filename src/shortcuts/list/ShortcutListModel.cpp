#include "shortcuts/list/ShortcutListModel.h"

#include "core/BuiltInCollections.h"
#include "core/Collation.h"
#include "core/DB.h"
#include "core/ShortcutFilter.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace nubo {

namespace {

bool containsIgnoringCase(const QStringList& names, const QString& name) {
    return names.contains(name, Qt::CaseInsensitive);
}

const CollectionDefinition* definitionNamed(const QList<CollectionDefinition>& definitions, const QString& name) {
    for (const CollectionDefinition& definition : definitions)
        if (definition.name.compare(name, Qt::CaseInsensitive) == 0) return &definition;
    return nullptr;
}

}  // namespace

QList<Clip> ShortcutListModel::filterVisibleClips(const Snapshot& s) {
    QList<Clip> list = filterShortcutClips(s.clips, s.hidden, s.query, s.section, s.collection, s.includeHidden);
    if (s.section == myShortcuts && s.collection != allCollections) {
        list.removeIf([&](const Clip& clip) { return !containsIgnoringCase(clip.allGroups(), s.collection); });
    }
    if (s.category != allCategories) {
        const auto categoryOf = [&](const QString& name) {
            const auto found = s.categoryByCollection.constFind(name.toLower());
            return found != s.categoryByCollection.cend() ? *found : suggestedWexaCategory(name, QString());
        };
        list.removeIf([&](const Clip& clip) {
            const QStringList groups = clip.allGroups();
            return std::none_of(groups.cbegin(), groups.cend(), [&](const QString& group) {
                return categoryOf(group).compare(s.category, Qt::CaseInsensitive) == 0;
            });
        });
    }
    return list;
}

ShortcutListModel::ShortcutListModel(DB& db, QObject* parent) : QObject(parent), m_db(db) {
    m_runner = [](Snapshot snapshot) {
        return QtConcurrent::run([snapshot = std::move(snapshot)] { return filterVisibleClips(snapshot); });
    };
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
    resetPageAndRefresh();
}

void ShortcutListModel::collectionsSaved(const QStringList& names) {
    if (!names.contains(m_collectionFilter) || isHidden(m_collectionFilter)) setCollectionFilter(allCollections);
}

void ShortcutListModel::hiddenCollectionsSaved() {
    if (isHidden(m_collectionFilter)) setCollectionFilter(allCollections);
}

void ShortcutListModel::chooseCategory(const QString& category) {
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

bool ShortcutListModel::filtersActive() const {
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

int ShortcutListModel::pageCount(int total) { return (total + shortcutPageSize - 1) / shortcutPageSize; }

void ShortcutListModel::previousPage() { setPage(std::max(m_currentPage - 1, 0)); }

void ShortcutListModel::nextPage() {
    setPage(std::max(std::min(m_currentPage + 1, pageCount(int(m_filteredClipCache.size())) - 1), 0));
}

QList<Clip> ShortcutListModel::pagedClips() const {
    const qsizetype start = qsizetype(m_currentPage) * shortcutPageSize;
    if (start >= m_filteredClipCache.size()) return {};
    return m_filteredClipCache.mid(start, shortcutPageSize);
}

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
    const int generation = ++m_listFilterGeneration;
    Snapshot snapshot{.clips = m_db.clips(),
                      .hidden = m_db.hiddenCollections(),
                      .query = m_db.search(),
                      .section = m_section};
    if (m_section == myShortcuts) {
        snapshot.collection = m_shortcutCollectionFilter;
        snapshot.category = m_shortcutsCategoryFilter;
        snapshot.includeHidden = m_showHiddenInShortcuts;
    } else {
        snapshot.collection = m_collectionFilter;
        snapshot.category = allCategories;
    }
    // Two names differing only in case share one entry; the first one wins.
    for (const QString& name : m_db.collections()) {
        const QString lowered = name.toLower();
        if (!snapshot.categoryByCollection.contains(lowered))
            snapshot.categoryByCollection.insert(lowered, categoryOf(name));
    }

    // A watcher owned by the model: when the model goes away first, the
    // result simply has nobody to reach (a context-bound continuation would
    // abort instead).
    auto* watcher = new QFutureWatcher<QList<Clip>>(this);
    connect(watcher, &QFutureWatcher<QList<Clip>>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_listFilterGeneration || watcher->future().resultCount() == 0) return;   // a newer refresh owns the list
        m_filteredClipCache = watcher->future().result();
        const int pages = pageCount(int(m_filteredClipCache.size()));
        setPage(std::min(m_currentPage, std::max(pages, 1) - 1));
        emit visibleClipsChanged();
    });
    watcher->setFuture(m_runner(std::move(snapshot)));
}

}  // namespace nubo
