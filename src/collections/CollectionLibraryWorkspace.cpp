/*
 * Holds the state behind the Collections page and carries out its actions on the store. A new
 * selection, query, hidden setting or change of stored content leads to refreshCollectionContent,
 * which sends a request to a worker; applyResult takes the answer and drops lists that a newer
 * refresh has overtaken. Revision counters tell which parts of an earlier answer can be used
 * again. Edits change a copy of a store list and set it back, and a rename does its heavy
 * rewriting on a worker too. State is updated before a signal announces it, since listeners may
 * read it at once.
 */
#include "collections/CollectionLibraryWorkspace.h"

#include "core/BuiltInCollections.h"
#include "core/CountText.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace nubo {

namespace {

const QString personalCollection = QStringLiteral("Personal");
const QString customersCollection = QStringLiteral("Customers");
// Settings under the first two prefixes hold comma-separated collection names; those under the
// third hold a list whose collection entries start with collectionSlot, as in "Collection: Work".
// applyRename rewrites both kinds.
const QString builderCollectionsPrefix = QStringLiteral("wexaBuilderCollections.");
const QString builderOutputPrefix = QStringLiteral("wexaBuilderOutputCollections.");
const QString builderFormulaPrefix = QStringLiteral("wexaBuilderFormulaOrder.");
const QString collectionSlot = QStringLiteral("Collection: ");

bool equalsIgnoringCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Whether a rename of `from` to `to` changes a shortcut's extra list: it names
// `from` (spelled otherwise than `to`), or holds names that differ only in case.
bool needsRewrite(const QStringList& groups, const QString& from, const QString& to) {
    // The exact spelling of `to` is not a hit, so renaming "work" to "Work" leaves a list that
    // already says "Work" alone. The inner loop compares an entry with those before it, which is
    // enough to cover every pair.
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (groups[i] != to && equalsIgnoringCase(groups[i], from)) return true;
        for (qsizetype j = 0; j < i; ++j)
            if (equalsIgnoringCase(groups[i], groups[j])) return true;
    }
    // An empty list counts as well: rewriteForRename then stores it as no list at all.
    return groups.isEmpty();
}

// Freeing a hundred thousand shortcuts takes milliseconds: done on a worker.
template <typename... Lists>
void releaseOffThread(Lists&&... lists) {
    // The closure takes the lists over and dies with the task on the pool thread, so their memory
    // goes there. Arguments are moved from even when passed without std::move, and data that
    // something else still shares is only let go, not freed.
    workerPool()->start([... held = std::move(lists)]() mutable { ((void)held, ...); });
}

}  // namespace

CollectionLibraryWorkspace::CollectionLibraryWorkspace(DB& db, Defaults& defaults, CollectionLibraryCallbacks callbacks,
                                                       QObject* parent)
    : QObject(parent), m_db(db), m_defaults(defaults), m_callbacks(std::move(callbacks)) {
    // The task captures only the request, which is moved into it, so it needs neither the
    // workspace nor the store while it runs.
    m_runner = [](CollectionContentRequest request) {
        return QtConcurrent::run(workerPool(), [request = std::move(request)] { return computeCollectionContent(request); });
    };
    // There are two counters because their users differ: the content revision vouches for the
    // index, the library revision for the duplicate groups and, through CountsKey, the counts.
    // Hiding a collection raises only the second, so the index survives it. Both must rise before
    // the refresh, which compares them.
    const auto contentChanged = [this] {
        ++m_contentRevision;
        ++m_libraryRevision;
        refreshCollectionContent();
    };
    connect(&m_db, &DB::clipsChanged, this, contentChanged);
    connect(&m_db, &DB::collectionRecordsChanged, this, contentChanged);
    connect(&m_db, &DB::hiddenCollectionsChanged, this, [this] {
        ++m_libraryRevision;
        emit collectionListChanged();
        refreshCollectionContent();
    });
    // Names and definitions alone change what the sidebar lists, not the loaded lists.
    connect(&m_db, &DB::collectionsChanged, this, [this] {
        ++m_libraryRevision;
        ++m_categoryRevision;
        emit collectionListChanged();
    });
    connect(&m_db, &DB::collectionDefinitionsChanged, this, [this] {
        ++m_categoryRevision;
        emit collectionListChanged();
    });
}

CollectionLibraryWorkspace::~CollectionLibraryWorkspace() {
    releaseOffThread(std::move(m_collectionShortcuts.source), std::move(m_collectionRecords.source));
}

// ---- derived ----------------------------------------------------------------------------------

// The categories themselves are worked out per name, when a row or a filter asks.
void CollectionLibraryWorkspace::indexDefinitions() const {
    // The index holds positions in the list it was built from, and is built
    // again whenever the store holds another list. That is known from the
    // list itself, not from the store's signals: signing out empties every
    // list, then announces each in turn, and a refresh runs between.
    const QList<CollectionDefinition>& definitions = m_db.collectionDefinitions();
    // Comparing address and size is enough because m_indexedDefinitions keeps a share in its
    // buffer: that memory cannot be reused for another list, and a write to the store's list while
    // it is shared goes to a new buffer.
    if (definitions.constData() == m_indexedDefinitions.constData() && definitions.size() == m_indexedDefinitions.size())
        return;
    m_indexedDefinitions = definitions;
    m_definitionByFoldedName.clear();
    for (qsizetype i = 0; i < definitions.size(); ++i) {
        const QString folded = definitions[i].name.toCaseFolded();
        // The first definition of a name wins, as in a search from the front: "Work" at 0 and
        // "work" at 3 both fold to "work", which keeps position 0.
        if (!m_definitionByFoldedName.contains(folded)) m_definitionByFoldedName.insert(folded, i);
    }
}

// Null when no definition has the name. The pointer leads into the store's list, so it is good
// only until that list changes; recordEditorDefinition copies what it needs.
const CollectionDefinition* CollectionLibraryWorkspace::definitionNamed(const QString& name) const {
    indexDefinitions();
    const auto found = m_definitionByFoldedName.constFind(name.toCaseFolded());
    return found == m_definitionByFoldedName.cend() ? nullptr : &m_db.collectionDefinitions()[*found];
}

QString CollectionLibraryWorkspace::categoryOf(const QString& name) const {
    return collectionCategory(name, definitionNamed(name));
}

bool CollectionLibraryWorkspace::isBuiltIn(const QString& name) const {
    return builtInCollections().contains(name, Qt::CaseInsensitive);
}

bool CollectionLibraryWorkspace::isHidden(const QString& name) const { return m_db.isCollectionHidden(name); }

QStringList CollectionLibraryWorkspace::filteredCollectionNames() const {
    QStringList names;
    for (const QString& name : m_db.collections()) {
        if (!m_showHiddenCollections && isHidden(name)) continue;
        if (!m_selectedCategoryFilters.isEmpty()) {
            const QString category = categoryOf(name);
            if (std::none_of(m_selectedCategoryFilters.cbegin(), m_selectedCategoryFilters.cend(),
                             [&](const QString& filter) { return equalsIgnoringCase(filter, category); }))
                continue;
        }
        names.append(name);
    }
    return names;
}

// Pages count from 0: page 2 starts at entry 2 * collectionPageSize. The cast makes the product a
// qsizetype rather than an int.
QList<Clip> CollectionLibraryWorkspace::pageShortcuts() const {
    return m_collectionShortcuts.mid(qsizetype(m_collectionPage) * collectionPageSize, collectionPageSize);
}

QList<CollectionRecord> CollectionLibraryWorkspace::pageRecords() const {
    return m_collectionRecords.mid(qsizetype(m_collectionPage) * collectionPageSize, collectionPageSize);
}

int CollectionLibraryWorkspace::currentListLength() const {
    return int(m_mode == shortcutsMode ? m_collectionShortcuts.size() : m_collectionRecords.size());
}

// Rounds up, and gives 0 for an empty list. With a page size of 50, for instance, 101 entries make
// (101 + 49) / 50 = 3 pages.
int CollectionLibraryWorkspace::pageCount() const {
    return (currentListLength() + collectionPageSize - 1) / collectionPageSize;
}

// Tries the exact spelling first as the cheap lookup; the scan ignoring case runs only when that
// fails. A name without an entry counts as 0.
int CollectionLibraryWorkspace::shortcutCount(const QString& name) const {
    const auto exact = m_shortcutCounts.constFind(name);
    if (exact != m_shortcutCounts.cend()) return *exact;
    for (auto it = m_shortcutCounts.cbegin(); it != m_shortcutCounts.cend(); ++it)
        if (equalsIgnoringCase(it.key(), name)) return it.value();
    return 0;
}

// Counts the repeats beyond the first in each group: groups of 3 and 2 shortcuts give 2 + 1 = 3.
// The max keeps an empty group from subtracting one.
int CollectionLibraryWorkspace::duplicateShortcutRepeatCount() const {
    int sum = 0;
    for (const DuplicateShortcutGroup& group : m_duplicateShortcutGroups) sum += std::max<int>(0, int(group.clips.size()) - 1);
    return sum;
}

int CollectionLibraryWorkspace::duplicateCollectionCopyCount() const {
    int sum = 0;
    for (const DuplicateCollectionGroup& group : m_duplicateCollectionGroups)
        sum += std::max<int>(0, int(group.collectionNames.size()) - 1);
    return sum;
}

// Scans the whole store, not the current page, because a selection can span pages and collections.
// The result follows the store's order, and ids no longer stored fall out.
QList<Clip> CollectionLibraryWorkspace::selectedShortcuts() const {
    QList<Clip> selected;
    if (m_selectedShortcutIDs.isEmpty()) return selected;
    for (const Clip& clip : m_db.clips())
        if (m_selectedShortcutIDs.contains(clip.id)) selected.append(clip);
    return selected;
}

// The empty check matters because all_of is true for an empty range.
bool CollectionLibraryWorkspace::currentPageFullySelected() const {
    const QList<Clip> page = pageShortcuts();
    return !page.isEmpty() && std::all_of(page.cbegin(), page.cend(), [&](const Clip& clip) {
        return m_selectedShortcutIDs.contains(clip.id);
    });
}

// ---- refresh ----------------------------------------------------------------------------------

void CollectionLibraryWorkspace::refreshCollectionContent() {
    // The number taken here marks the latest request. If query "a" got 5 and "ab" got 6, the
    // answer to 5 fails the comparison in applyResult whichever comes back first.
    const qint64 generation = ++m_collectionLoadGeneration;
    // Known counts are sent along only while this key is unchanged. The query and the selection
    // are not part of it, so typing a search can reuse them.
    const CountsKey countsKey{m_libraryRevision, m_categoryRevision, m_showHiddenCollections, m_selectedCategoryFilters};
    CollectionContentRequest request{m_db.clips(),
                                     m_db.collectionRecords(),
                                     m_db.collections(),
                                     m_db.hiddenCollections(),
                                     m_showHiddenCollections,
                                     m_selectedCategoryFilters,
                                     m_query,
                                     currentCollection(),
                                     {},
                                     m_indexRevision == m_contentRevision ? m_index : nullptr,
                                     m_duplicatesRevision == m_libraryRevision
                                             && m_duplicatesShowHidden == m_showHiddenCollections
                                         ? m_duplicates
                                         : nullptr,
                                     m_countsKey == countsKey ? std::optional(m_shortcutCounts) : std::nullopt,
                                     m_db.collectionDefinitions()};
    // Set before contentChanged goes out, so listeners see page 0 and the loading state at once,
    // while the old lists are still held.
    m_collectionPage = 0;
    m_collectionLoading = true;
    whenFinished(m_runner(std::move(request)), this,
                 [this, generation, contentRevision = m_contentRevision, countsKey](CollectionContentResult result) {
                     applyResult(generation, contentRevision, countsKey, std::move(result));
                 });
    emit contentChanged();
}

void CollectionLibraryWorkspace::applyResult(qint64 generation, quint64 contentRevision, const CountsKey& counts,
                                             CollectionContentResult result) {
    // What the page does not keep is freed off the main thread: the lists it
    // replaces, and an index or duplicate groups that a newer refresh made moot
    // (each holds a copy of every search text).
    const auto release = qScopeGuard([&] {
        releaseOffThread(std::move(result.shortcuts), std::move(result.records), std::move(result.index),
                         std::move(result.duplicates));
    });
    // Even a superseded refresh leaves its reusable parts, if the data still matches.
    if (contentRevision == m_contentRevision && result.index) {
        releaseOffThread(std::exchange(m_index, result.index));
        m_indexRevision = contentRevision;
    }
    // The revision and hidden setting recorded are those of the request, not the present ones, so
    // a refresh after the setting was flipped finds a mismatch and does not reuse these groups.
    if (counts.libraryRevision == m_libraryRevision && result.duplicates) {
        releaseOffThread(std::exchange(m_duplicates, result.duplicates));
        m_duplicatesRevision = counts.libraryRevision;
        m_duplicatesShowHidden = counts.showHidden;
    }
    if (generation != m_collectionLoadGeneration) return;   // a newer refresh owns the lists
    // Swapping leaves the replaced lists in `result`, where the scope guard picks them up on
    // return.
    std::swap(m_collectionShortcuts, result.shortcuts);
    std::swap(m_collectionRecords, result.records);
    m_shortcutCounts = std::move(result.shortcutCounts);
    m_countsKey = counts;
    // The cache above took a copy of the result.duplicates pointer, not a move, because the groups
    // are read through it here. An answer has to carry them even when the request supplied them.
    m_duplicateCollectionGroups = result.duplicates->collectionGroups;
    m_duplicateShortcutGroups = result.duplicates->shortcutGroups;
    m_collectionLoading = false;
    m_appliedGeneration = generation;
    emit contentChanged();
}

// ---- sidebar ----------------------------------------------------------------------------------

void CollectionLibraryWorkspace::selectCollection(const QString& name) {
    m_selected = name;
    m_query.clear();
    emit changed();
    refreshCollectionContent();
}

void CollectionLibraryWorkspace::selectAllCollections() {
    m_selected = allCollections;
    emit changed();
    refreshCollectionContent();
}

void CollectionLibraryWorkspace::setShowHiddenCollections(bool show) {
    if (show == m_showHiddenCollections) return;
    m_showHiddenCollections = show;
    // A hidden collection cannot stay selected once hidden ones leave the sidebar's list.
    if (!show && isHidden(m_selected)) m_selected = allCollections;
    emit changed();
    emit collectionListChanged();
    refreshCollectionContent();
}

void CollectionLibraryWorkspace::toggleCategoryFilter(const QString& category) {
    if (!m_selectedCategoryFilters.remove(category)) m_selectedCategoryFilters.insert(category);
    // The selection falls back to all collections when the filters now leave its category out;
    // with no filter set it stays.
    if (!isAllCollections() && !m_selectedCategoryFilters.isEmpty()
        && !m_selectedCategoryFilters.contains(categoryOf(m_selected)))
        m_selected = allCollections;
    emit changed();
    emit collectionListChanged();
    refreshCollectionContent();
}

void CollectionLibraryWorkspace::clearCategoryFilters() {
    m_selectedCategoryFilters.clear();
    emit changed();
    emit collectionListChanged();
}

// Switches to the shortcuts as well, so the opened collection shows them even if records were on
// display.
void CollectionLibraryWorkspace::openDuplicateCollection(const QString& name) {
    m_selected = name;
    m_query.clear();
    m_mode = shortcutsMode;
    emit changed();
    refreshCollectionContent();
}

// ---- content pane -----------------------------------------------------------------------------

void CollectionLibraryWorkspace::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    emit changed();
    refreshCollectionContent();
}

// One refresh loads both shortcuts and records, so a change of mode needs no new request.
void CollectionLibraryWorkspace::setMode(const QString& mode) {
    if (mode == m_mode) return;
    m_mode = mode;
    emit changed();
    emit contentChanged();
}

void CollectionLibraryWorkspace::setCollectionPage(int page) {
    page = std::max(0, page);
    if (page == m_collectionPage) return;
    m_collectionPage = page;
    emit contentChanged();
}

void CollectionLibraryWorkspace::setSelectingShortcuts(bool on) {
    m_selectingShortcuts = on;
    if (!on) m_selectedShortcutIDs.clear();
    emit changed();
}

void CollectionLibraryWorkspace::toggleShortcutSelection(const QUuid& id) {
    if (!m_selectedShortcutIDs.remove(id)) m_selectedShortcutIDs.insert(id);
    emit changed();
}

// A partly selected page becomes fully selected; only a fully selected one is cleared. With 2 of 3
// shortcuts picked, the first call adds the third and the next removes all three. Picks on other
// pages stay.
void CollectionLibraryWorkspace::toggleCurrentPageSelection() {
    const QList<Clip> page = pageShortcuts();
    const bool clear = std::all_of(page.cbegin(), page.cend(),
                                   [&](const Clip& clip) { return m_selectedShortcutIDs.contains(clip.id); });
    for (const Clip& clip : page) {
        if (clear) m_selectedShortcutIDs.remove(clip.id);
        else m_selectedShortcutIDs.insert(clip.id);
    }
    emit changed();
}

// Does nothing for a built-in collection. One without a definition gets a new one with just its
// name and category. The list is edited as a copy, so the store sees the change only through its
// setter.
void CollectionLibraryWorkspace::setCategory(const QString& name, const QString& category) {
    if (isBuiltIn(name)) return;
    QList<CollectionDefinition> definitions = m_db.collectionDefinitions();
    const auto found = std::find_if(definitions.begin(), definitions.end(),
                                    [&](const CollectionDefinition& d) { return equalsIgnoringCase(d.name, name); });
    if (found == definitions.end()) {
        CollectionDefinition definition{.name = name};
        definition.category = category;
        definitions.append(definition);
        m_db.setCollectionDefinitions(std::move(definitions));
    } else {
        found->category = category;
        found->updatedAt = QDateTime::currentDateTimeUtc();
        m_db.setCollectionDefinitions(std::move(definitions));
    }
    emit changed();
}

// The all-collections entry is not a stored collection, so a shortcut started there goes to
// Personal.
void CollectionLibraryWorkspace::newShortcutFromHeader() {
    if (m_callbacks.onNewShortcut) m_callbacks.onNewShortcut(isAllCollections() ? personalCollection : m_selected);
}

void CollectionLibraryWorkspace::newShortcutFromControls() {
    if (m_callbacks.onNewShortcut) m_callbacks.onNewShortcut(m_selected);
}

void CollectionLibraryWorkspace::shareCollection() {
    if (m_callbacks.onShareCollection) m_callbacks.onShareCollection(m_selected);
}

// A record needs a real collection, so under all collections the selection itself moves to
// Customers, in whatever case it is stored, or to Personal if Customers is not among the visible
// ones.
void CollectionLibraryWorkspace::addRecord() {
    if (isAllCollections()) {
        const QStringList visible = m_db.visibleCollections();
        const auto customers = std::find_if(visible.cbegin(), visible.cend(),
                                            [](const QString& name) { return equalsIgnoringCase(name, customersCollection); });
        m_selected = customers != visible.cend() ? *customers : personalCollection;
        refreshCollectionContent();
    }
    // Must be empty before the flag goes up: the page hands editingRecord to the editor when it
    // opens the sheet, and a leftover record would be edited instead of a new one made.
    editingRecord.reset();
    showRecordForm = true;
    emit changed();
}

void CollectionLibraryWorkspace::editRecord(const CollectionRecord& record) {
    editingRecord = record;
    showRecordForm = true;
    emit changed();
}

void CollectionLibraryWorkspace::deleteRecord(const QString& id) {
    QList<CollectionRecord> records = m_db.collectionRecords();
    if (records.removeIf([&](const CollectionRecord& record) { return record.id == id; }) == 0) return;
    m_db.setCollectionRecords(std::move(records));
}

void CollectionLibraryWorkspace::startRename() {
    renameCollectionText = m_selected;
    showRenameCollection = true;
    emit changed();
}

void CollectionLibraryWorkspace::openBulkMove(const QString& mode) {
    if (!mode.isEmpty()) bulkAssignmentMode = mode;
    showBulkMove = true;
    emit changed();
}

// One setter for any of the bool flags; the page calls it through a member pointer to lower a
// sheet's flag on closing. It emits even when the value is unchanged.
void CollectionLibraryWorkspace::present(bool CollectionLibraryWorkspace::*flag, bool shown) {
    this->*flag = shown;
    emit changed();
}

void CollectionLibraryWorkspace::setShowDuplicateAnalyzer(bool shown) { present(&CollectionLibraryWorkspace::showDuplicateAnalyzer, shown); }

void CollectionLibraryWorkspace::setShowDuplicateShortcutSection(bool shown) {
    present(&CollectionLibraryWorkspace::showDuplicateShortcutSection, shown);
}

// ---- sheets' results --------------------------------------------------------------------------

void CollectionLibraryWorkspace::saveDefinition(const CollectionDefinition& definition) {
    if (definition.name == allCollections) return;   // the page's own entry, never a stored collection
    // A name that exists in another case is selected in its stored spelling and the new definition
    // is dropped: with "Work" stored, "work" just opens "Work".
    for (const QString& name : m_db.collections()) {
        if (equalsIgnoringCase(name, definition.name)) {
            selectCollection(name);
            return;
        }
    }
    m_db.setCollections(m_db.collections() + QStringList{definition.name});
    m_db.setCollectionDefinitions(m_db.collectionDefinitions() + QList<CollectionDefinition>{definition});
    // Selected last, so the refresh this starts is made after the name and definition were handed
    // to the store.
    selectCollection(definition.name);
}

CollectionDefinition CollectionLibraryWorkspace::recordEditorDefinition() const {
    // Under "All collections" a card's record belongs to its own collection,
    // which is never the all-collections entry.
    const QString name = isAllCollections() && editingRecord ? editingRecord->collection : m_selected;
    if (const CollectionDefinition* definition = definitionNamed(name)) {
        CollectionDefinition copy = *definition;
        // Keeps the record's own spelling of the collection, which can differ in case from the
        // definition's.
        if (isAllCollections()) copy.name = name;
        return copy;
    }
    return CollectionDefinition{.name = name};
}

void CollectionLibraryWorkspace::saveRecord(const CollectionRecord& record) {
    if (record.collection == allCollections) return;
    QList<CollectionRecord> records = m_db.collectionRecords();
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const CollectionRecord& stored) { return stored.id == record.id; });
    // The id decides between replacing and appending, so an edited record keeps its position.
    if (found != records.end()) *found = record;
    else records.append(record);
    m_db.setCollectionRecords(std::move(records));
}

void CollectionLibraryWorkspace::saveCategoryDefinitions(const QList<CollectionDefinition>& definitions) {
    m_db.setCollectionDefinitions(definitions);
}

// ---- bulk actions -----------------------------------------------------------------------------

void CollectionLibraryWorkspace::endSelection() {
    m_selectedShortcutIDs.clear();
    m_selectingShortcuts = false;
    emit changed();
}

void CollectionLibraryWorkspace::applyBulkCollectionChange(const QStringList& names) {
    // With no names there is nothing to assign, and list.first() below relies on at least one; the
    // selection stays as it was.
    if (names.isEmpty()) return;
    QList<Clip> clips = m_db.clips();
    bool touched = false;
    for (Clip& clip : clips) {
        if (!m_selectedShortcutIDs.contains(clip.id)) continue;
        touched = true;
        QStringList list;
        if (bulkAssignmentMode == moveMode) {
            list = names;
        } else {
            // Adding keeps the present collections in front and skips names already there in any
            // case: ["Home"] plus ["home", "Work"] gives ["Home", "Work"].
            list = clip.allGroups();
            for (const QString& name : names)
                if (!list.contains(name, Qt::CaseInsensitive)) list.append(name);
        }
        clip.group = list.first();
        if (bulkAssignmentMode == moveMode) clip.groups = names.size() >= 2 ? std::optional(names) : std::nullopt;
        else clip.groups = list.size() >= 2 ? std::optional(list.mid(1)) : std::nullopt;
    }
    if (touched) m_db.setClips(std::move(clips));
    endSelection();
}

// Shortcuts missing from the result keep their key and name. The selection ends even when the
// result is empty.
void CollectionLibraryWorkspace::applyBulkRename(const BulkRenameResult& renamed) {
    if (!renamed.isEmpty()) {
        QList<Clip> clips = m_db.clips();
        bool touched = false;
        for (Clip& clip : clips) {
            const auto found = renamed.constFind(clip.id);
            if (found == renamed.cend()) continue;
            clip.key = found->key;
            clip.name = found->name;
            touched = true;
        }
        if (touched) m_db.setClips(std::move(clips));
    }
    endSelection();
}

QString CollectionLibraryWorkspace::bulkDeleteLabel() const {
    return QStringLiteral("Delete ") + countText(m_selectedShortcutIDs.size(), QStringLiteral("selected shortcut"));
}

void CollectionLibraryWorkspace::deleteSelectedShortcuts() {
    QList<Clip> clips = m_db.clips();
    if (clips.removeIf([&](const Clip& clip) { return m_selectedShortcutIDs.contains(clip.id); }) > 0)
        m_db.setClips(std::move(clips));
    endSelection();
}

void CollectionLibraryWorkspace::shareSelectedShortcuts() {
    if (m_callbacks.onShareShortcuts) m_callbacks.onShareShortcuts(selectedShortcuts());
}

// ---- rename -----------------------------------------------------------------------------------

void CollectionLibraryWorkspace::renameCollection(const QString& from, const QString& to) {
    const QString name = to.trimmed();
    if (name.isEmpty() || name == allCollections || from == allCollections) return;
    const QStringList collections = m_db.collections();
    // The clash check skips names that match `from`, so a change of case alone is allowed: "work"
    // to "Work" passes, while "work" to "Home" stops here if "home" exists.
    if (std::any_of(collections.cbegin(), collections.cend(), [&](const QString& existing) {
            return equalsIgnoringCase(existing, name) && !equalsIgnoringCase(existing, from);
        }))
        return;
    // Copying and rewriting a hundred thousand shortcuts takes the main thread
    // hundreds of milliseconds: it is done on a worker from the store's shared
    // lists, and applied here only if the store still holds those lists;
    // otherwise the rename starts again from what it holds now.
    RenameInput input{m_db.clips(), m_db.collectionRecords(), collections, m_db.dir(), from, name,
                      QDateTime::currentDateTimeUtc()};
    ++m_pendingRenames;
    // Both lambdas hold `input`, and its share in the lists is what the later isSharedWith tests
    // rest on: while it is held, a write to a store list has to go to a new buffer, which the
    // tests then notice.
    whenFinished(QtConcurrent::run(workerPool(), [input] { return rewriteForRename(input); }), this,
                 [this, input](RenamedLists lists) mutable {
                     --m_pendingRenames;
                     const bool sameProfile = m_db.dir() == input.folder;
                     const bool current = sameProfile && m_db.clips().isSharedWith(input.clips) &&
                                          m_db.collectionRecords().isSharedWith(input.records) &&
                                          m_db.collections().isSharedWith(input.collections);
                     // Has to come after the tests above, since it empties input.clips and
                     // input.records; the names and the time in `input` stay usable.
                     releaseOffThread(std::move(input.clips), std::move(input.records));
                     if (!current) {
                         releaseOffThread(std::move(lists.clips), std::move(lists.records));
                         // In another profile nothing is renamed; otherwise it starts again from the lists now held.
                         if (sameProfile) renameCollection(input.from, input.to);
                         return;
                     }
                     applyRename(input.from, input.to, input.at, std::move(lists));
                 });
}

// Every shortcut's extra list is rewritten, so names differing only in case
// merge. Only shortcuts that change are touched, and a list with none is not
// copied at all.
CollectionLibraryWorkspace::RenamedLists CollectionLibraryWorkspace::rewriteForRename(const RenameInput& input) {
    const QString& from = input.from;
    const QString& name = input.to;
    RenamedLists out;
    // Shares the input's buffer until the first non-const access. Reads in the loop go through
    // as_const for that reason; plain indexing would copy the whole list even with nothing to
    // change.
    out.clips = input.clips;
    for (qsizetype i = 0; i < out.clips.size(); ++i) {
        const Clip& clip = std::as_const(out.clips)[i];
        const bool groupRenamed = equalsIgnoringCase(clip.group, from) && clip.group != name;
        const bool groupsRewritten = clip.groups && needsRewrite(*clip.groups, from, name);
        if (!groupRenamed && !groupsRewritten) continue;
        // The first pass through here detaches the list from the input, and `clip` then still
        // refers to the old buffer; from this line on, use `changed`.
        Clip& changed = out.clips[i];
        if (groupRenamed) changed.group = name;
        if (groupsRewritten) {
            // Renaming "Work" to "Jobs" turns ["work", "Home", "home"] into ["Jobs", "Home"]: the
            // first spelling met stays, and later ones that differ only in case are dropped.
            QStringList merged;
            for (QString entry : *changed.groups) {
                if (equalsIgnoringCase(entry, from)) entry = name;
                if (!merged.contains(entry, Qt::CaseInsensitive)) merged.append(entry);
            }
            changed.groups = merged.isEmpty() ? std::nullopt : std::optional(merged);
        }
        out.clipsTouched = true;
    }
    out.records = input.records;
    for (qsizetype i = 0; i < out.records.size(); ++i) {
        if (!equalsIgnoringCase(std::as_const(out.records)[i].collection, from)) continue;
        CollectionRecord& record = out.records[i];
        record.collection = name;
        record.updatedAt = input.at;
        out.recordsTouched = true;
    }
    return out;
}

// Shortcuts and records come ready from the worker; definitions, hidden names and settings are
// read here instead, so a change made to them during the rewrite is not lost.
void CollectionLibraryWorkspace::applyRename(const QString& from, const QString& name, const QDateTime& now,
                                             RenamedLists lists) {
    const auto renamed = [&](QStringList list) {
        for (QString& entry : list)
            if (equalsIgnoringCase(entry, from)) entry = name;
        return list;
    };
    // In the order the files were always written: names, shortcuts, definitions, records.
    m_db.setCollections(renamed(m_db.collections()));
    if (lists.clipsTouched) m_db.setClips(std::move(lists.clips));

    QList<CollectionDefinition> definitions = m_db.collectionDefinitions();
    bool definitionsTouched = false;
    for (CollectionDefinition& definition : definitions) {
        if (!equalsIgnoringCase(definition.name, from)) continue;
        definition.name = name;
        definition.updatedAt = now;
        definitionsTouched = true;
    }
    if (definitionsTouched) m_db.setCollectionDefinitions(std::move(definitions));

    if (lists.recordsTouched) m_db.setCollectionRecords(std::move(lists.records));

    m_db.setHiddenCollections(renamed(m_db.hiddenCollections()));

    for (const QString& key : m_defaults.keys()) {
        if (!key.startsWith(builderCollectionsPrefix) && !key.startsWith(builderOutputPrefix)) continue;
        const std::optional<QString> value = m_defaults.stringValue(key);
        if (!value) continue;
        // Pieces are trimmed before comparing and joined again with a comma and a blank, so
        // "Work,Home" becomes "Jobs, Home" when Work is renamed to Jobs.
        QStringList pieces = value->split(u',');
        for (QString& piece : pieces) {
            piece = piece.trimmed();
            if (equalsIgnoringCase(piece, from)) piece = name;
        }
        m_defaults.setString(key, pieces.join(QStringLiteral(", ")));
    }
    for (const QString& key : m_defaults.keys()) {
        if (!key.startsWith(builderFormulaPrefix)) continue;
        std::optional<QStringList> order = m_defaults.stringList(key);
        if (!order) continue;
        // The whole entry is compared, prefix included, so entries for anything but this
        // collection keep their text and their place in the order.
        for (QString& entry : *order)
            if (equalsIgnoringCase(entry, collectionSlot + from)) entry = collectionSlot + name;
        m_defaults.setStringList(key, *order);
    }

    // Setting the store's lists above can already have started refreshes with the old selection;
    // the one below takes a higher generation, so theirs are dropped.
    m_selected = name;
    emit changed();
    refreshCollectionContent();
}

}  // namespace nubo
