#pragma once

#include "collections/CollectionContent.h"
#include "collections/DuplicateDetection.h"
#include "core/Clip.h"
#include "core/CollectionDefinition.h"
#include "shortcuts/sheets/BulkRenameModel.h"
#include "core/CollectionRecord.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace nubo {

class DB;
class Defaults;

// What the main window hands the Collections page.
struct CollectionLibraryCallbacks {
    std::function<void()> manageLegacy;
    std::function<void(const QString&)> onShareCollection;
    std::function<void(const QList<Clip>&)> onShareShortcuts;
    std::function<void()> onOpenCollectionBuilder;
    std::function<void(const Clip&)> onEditShortcut;
    std::function<void(const QString&)> onNewShortcut;
};

// The Collections page's model: its view state (selected collection, search,
// mode, category filters, paging, selection, which sheet is shown), the lists
// loaded by the background refresh, and every action of the page on the
// store. The widgets show it and forward the user's actions. One lives as
// long as its page: each showing of the section starts afresh.
class CollectionLibraryWorkspace : public QObject {
    Q_OBJECT
public:
    static inline const QString allCollections = QStringLiteral("All collections");
    static inline const QString shortcutsMode = QStringLiteral("Shortcuts");
    static inline const QString recordsMode = QStringLiteral("Records");
    static inline const QString moveMode = QStringLiteral("Move");
    static inline const QString addMode = QStringLiteral("Add");
    static constexpr int collectionPageSize = 50;

    using RefreshRunner = std::function<QFuture<CollectionContentResult>(CollectionContentRequest)>;

    CollectionLibraryWorkspace(DB& db, Defaults& defaults, CollectionLibraryCallbacks callbacks,
                               QObject* parent = nullptr);
    ~CollectionLibraryWorkspace() override;

    DB& db() const { return m_db; }
    Defaults& defaults() const { return m_defaults; }
    const CollectionLibraryCallbacks& callbacks() const { return m_callbacks; }
    // Tests decide when each refresh finishes.
    void setRefreshRunner(RefreshRunner runner) { m_runner = std::move(runner); }

    // ---- view state ----
    QString selected() const { return m_selected; }
    QString currentCollection() const { return m_selected; }
    bool isAllCollections() const { return m_selected == allCollections; }
    QString query() const { return m_query; }
    QString mode() const { return m_mode; }
    bool showsRecords() const { return m_mode == recordsMode; }
    const QSet<QString>& selectedCategoryFilters() const { return m_selectedCategoryFilters; }
    bool showHiddenCollections() const { return m_showHiddenCollections; }
    bool showCollectionForm = false;
    bool showCategoryManager = false;
    bool showRenameCollection = false;
    QString renameCollectionText;
    bool showRecordForm = false;
    std::optional<CollectionRecord> editingRecord;
    bool showDuplicateAnalyzer = false;
    bool showDuplicateShortcutSection = true;
    bool showBulkMove = false;
    bool showBulkRename = false;
    bool showBulkDelete = false;
    QString bulkAssignmentMode = moveMode;

    // ---- refresh results ----
    const CollectionRows<Clip>& collectionShortcuts() const { return m_collectionShortcuts; }
    const CollectionRows<CollectionRecord>& collectionRecords() const { return m_collectionRecords; }
    const QHash<QString, int>& shortcutCounts() const { return m_shortcutCounts; }
    const QList<DuplicateCollectionGroup>& duplicateCollectionGroups() const { return m_duplicateCollectionGroups; }
    const QList<DuplicateShortcutGroup>& duplicateShortcutGroups() const { return m_duplicateShortcutGroups; }
    bool collectionLoading() const { return m_collectionLoading; }
    qint64 collectionLoadGeneration() const { return m_collectionLoadGeneration; }
    // The refresh whose lists are shown (0 before the first).
    qint64 appliedGeneration() const { return m_appliedGeneration; }
    int collectionPage() const { return m_collectionPage; }

    // ---- derived ----
    QStringList filteredCollectionNames() const;
    QList<Clip> pageShortcuts() const;
    QList<CollectionRecord> pageRecords() const;
    // Items of the list the current mode shows.
    int currentListLength() const;
    int pageCount() const;
    int shortcutCount(const QString& name) const;
    int duplicateShortcutRepeatCount() const;
    int duplicateCollectionCopyCount() const;
    // The collection's category with its first definition (by name, ignoring case).
    QString categoryOf(const QString& name) const;
    const CollectionDefinition* definitionNamed(const QString& name) const;
    bool isBuiltIn(const QString& name) const;
    bool isHidden(const QString& name) const;

    // ---- selection ----
    bool selectingShortcuts() const { return m_selectingShortcuts; }
    const QSet<QUuid>& selectedShortcutIDs() const { return m_selectedShortcutIDs; }
    // The selected shortcuts still in the store, in store order.
    QList<Clip> selectedShortcuts() const;
    bool currentPageFullySelected() const;

public slots:
    void refreshCollectionContent();

    // Sidebar
    void selectCollection(const QString& name);   // a collection row: also empties the search
    void selectAllCollections();                   // keeps the search
    void setShowHiddenCollections(bool show);
    void toggleCategoryFilter(const QString& category);
    void clearCategoryFilters();
    void openDuplicateCollection(const QString& name);

    // Content pane
    void setQuery(const QString& query);
    void setMode(const QString& mode);
    void setCollectionPage(int page);
    void setSelectingShortcuts(bool on);
    void toggleShortcutSelection(const QUuid& id);
    void toggleCurrentPageSelection();
    void setCategory(const QString& name, const QString& category);
    void newShortcutFromHeader();
    void newShortcutFromControls();
    void shareCollection();
    void addRecord();
    void editRecord(const nubo::CollectionRecord& record);
    void deleteRecord(const QString& id);
    void startRename();
    // The toolbar's Move/Add button keeps the mode; the menu entries set it.
    void openBulkMove(const QString& mode);

public:
    // Shows or hides one of the page's sheets, e.g. present(&CollectionLibraryWorkspace::showBulkDelete).
    void present(bool CollectionLibraryWorkspace::*flag, bool shown = true);
    void setShowDuplicateAnalyzer(bool shown);
    void setShowDuplicateShortcutSection(bool shown);
    // The collection definition editor's result.
    void saveDefinition(const CollectionDefinition& definition);
    // The definition the record editor opens with.
    CollectionDefinition recordEditorDefinition() const;
    void saveRecord(const CollectionRecord& record);
    // The category manager's result.
    void saveCategoryDefinitions(const QList<CollectionDefinition>& definitions);

    // Bulk actions on the selection.
    void applyBulkCollectionChange(const QStringList& names);
    void applyBulkRename(const BulkRenameResult& renamed);
    void deleteSelectedShortcuts();
    void shareSelectedShortcuts();
    QString bulkDeleteLabel() const;

    // Rewrites every reference to `from` (list, hidden list, shortcuts,
    // definitions, records, builder settings), then selects the new name. The
    // shortcuts and records are rewritten in the background: the store changes
    // on a later turn of the event loop, all at once.
    void renameCollection(const QString& from, const QString& to);
    // A rename was asked for and is not applied yet.
    bool renaming() const { return m_pendingRenames > 0; }

signals:
    // Any view state changed (flags, selection, filters, page).
    void changed();
    // A refresh started or applied its lists.
    void contentChanged();
    // What the sidebar lists may differ (the store's names, definitions or hidden list).
    void collectionListChanged();

private:
    // A rename's shortcut and record lists, rewritten off the main thread.
    struct RenameInput {
        QList<Clip> clips;
        QList<CollectionRecord> records;
        QStringList collections;
        QString folder;   // the profile's
        QString from;
        QString to;
        QDateTime at;
    };
    struct RenamedLists {
        QList<Clip> clips;
        QList<CollectionRecord> records;
        bool clipsTouched = false;
        bool recordsTouched = false;
    };
    static RenamedLists rewriteForRename(const RenameInput& input);

    // What the per-collection counts depend on.
    struct CountsKey {
        quint64 libraryRevision = ~0ull;
        quint64 categoryRevision = ~0ull;
        bool showHidden = false;
        QSet<QString> filters;
        bool operator==(const CountsKey&) const = default;
    };
    void applyResult(qint64 generation, quint64 contentRevision, const CountsKey& counts, CollectionContentResult result);
    void endSelection();
    void applyRename(const QString& from, const QString& name, const QDateTime& now, RenamedLists lists);
    void indexDefinitions() const;

    DB& m_db;
    Defaults& m_defaults;
    CollectionLibraryCallbacks m_callbacks;
    RefreshRunner m_runner;

    QString m_selected = allCollections;
    QString m_query;
    QString m_mode = shortcutsMode;
    QSet<QString> m_selectedCategoryFilters;
    bool m_showHiddenCollections = false;
    bool m_selectingShortcuts = false;
    QSet<QUuid> m_selectedShortcutIDs;

    CollectionRows<Clip> m_collectionShortcuts;
    CollectionRows<CollectionRecord> m_collectionRecords;
    QHash<QString, int> m_shortcutCounts;
    QList<DuplicateCollectionGroup> m_duplicateCollectionGroups;
    QList<DuplicateShortcutGroup> m_duplicateShortcutGroups;
    bool m_collectionLoading = false;
    int m_collectionPage = 0;
    qint64 m_collectionLoadGeneration = 0;
    qint64 m_appliedGeneration = 0;
    int m_pendingRenames = 0;

    // Reuse across refreshes while the store's data stays the same: a search
    // keystroke never re-sorts, re-folds or re-runs the duplicate searches.
    quint64 m_contentRevision = 0;   // shortcuts or records changed
    quint64 m_libraryRevision = 0;   // those, the collection names or the hidden names changed
    quint64 m_indexRevision = ~0ull;
    std::shared_ptr<const CollectionContentIndex> m_index;
    quint64 m_duplicatesRevision = ~0ull;
    bool m_duplicatesShowHidden = false;
    std::shared_ptr<const CollectionDuplicates> m_duplicates;
    CountsKey m_countsKey;   // of m_shortcutCounts
    quint64 m_categoryRevision = 0;   // collection names or definitions changed
    mutable QHash<QString, qsizetype> m_definitionByFoldedName;
    mutable QList<CollectionDefinition> m_indexedDefinitions;   // the list the positions are in
};

}  // namespace nubo
