/*
 * Drives the collections page's workspace against a real store in a temporary directory, without a
 * window. The tests write to the store or call the workspace, wait for its background refresh or
 * rename to finish, and then read the result back from either side. A store change turns the
 * loading flag on at once while the old rows stay, so reading new rows or counts needs a wait
 * first. Some tests replace the refresh with promises they finish by hand, to fix the order in
 * which results arrive. Collection names are looked up without regard to case throughout, which is
 * why the calls often spell them differently from the store.
 */
#include "collections/CollectionLibraryWorkspace.h"

#include "core/DB.h"
#include "core/Defaults.h"
#include "core/WorkerPool.h"
#include "support/TestTime.h"

#include <QCoreApplication>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace nubo {
namespace {

using Workspace = CollectionLibraryWorkspace;

// The key is made from the name, so "Lead" gets "/lead", which the rename test later expects
// unchanged. Leaving `groups` out keeps it unset, which is not the same as an empty list: the move
// test compares against std::nullopt.
Clip member(const QString& name, const QString& group, std::optional<QStringList> groups = {}) {
    return Clip{.key = "/" + name.toLower(), .name = name, .group = group, .groups = groups};
}

// Members are built in this order and destroyed in reverse, so the workspace goes before the store
// it refers to, and the store before its directory. The two lists stand above the workspace
// because its callbacks append to them.
struct CollectionLibraryWorkspaceTest : ::testing::Test {
    QTemporaryDir temp;
    Defaults defaults;
    DB db{defaults, temp.path()};
    QList<Clip> edited;
    QStringList newShortcuts;
    Workspace workspace{db, defaults,
                        CollectionLibraryCallbacks{.onEditShortcut = [this](const Clip& clip) { edited.append(clip); },
                                                   .onNewShortcut = [this](const QString& name) { newShortcuts.append(name); }}};

    // Each test starts with the same five collections, one of them hidden, and no shortcuts,
    // records or definitions. These writes start refreshes, so the constructor waits until they
    // are done.
    CollectionLibraryWorkspaceTest() {
        db.setCollections({"Work", "Clients", "Leads", "Ideas", "Secret"});
        db.setHiddenCollections({"Secret"});
        db.setCollectionRecords({});
        db.setCollectionDefinitions({});
        db.setClips({});
        settle();
    }
    // A refresh the test left running on the shared worker pool would go on
    // into the program's exit, and read what the exit is taking down.
    ~CollectionLibraryWorkspaceTest() override { workerPool()->waitForDone(); }

    // ASSERT_TRUE returns from the function it stands in, which is why the wait is a void helper.
    // A timeout marks the test as failed, but the caller goes on with its next line.
    void settle() {
        ASSERT_TRUE(test::waitFor([&] { return !workspace.collectionLoading(); }));
    }
    // The order counts: a rename ends by writing to the store, and that starts another refresh.
    // Waiting for the loading flag first could return before that refresh has begun.
    void settleRename() {
        ASSERT_TRUE(test::waitFor([&] { return !workspace.renaming(); }));
        settle();
    }
    // This toggles, so a row that is already selected would be cleared. `count` must not exceed
    // the rows on the current page, as the index is not checked.
    void selectFirst(int count) {
        for (int i = 0; i < count; ++i) workspace.toggleShortcutSelection(workspace.pageShortcuts()[i].id);
    }
};

TEST_F(CollectionLibraryWorkspaceTest, StartsOnAllCollectionsAndLoadsInTheBackground) {
    Workspace fresh(db, defaults, {});
    EXPECT_EQ(fresh.selected(), Workspace::allCollections);
    EXPECT_EQ(fresh.mode(), Workspace::shortcutsMode);
    EXPECT_EQ(fresh.bulkAssignmentMode, Workspace::moveMode);
    // Constructing a workspace starts no refresh; the store change below does.
    EXPECT_FALSE(fresh.collectionLoading());
    db.setClips({member("A", "Work")});
    EXPECT_TRUE(fresh.collectionLoading());
    // The flag is already on, but the rows are still the old, empty ones until the background
    // result is applied.
    EXPECT_TRUE(fresh.collectionShortcuts().isEmpty());
    ASSERT_TRUE(test::waitFor([&] { return fresh.collectionShortcuts().size() == 1; }));
    EXPECT_EQ(fresh.shortcutCount("work"), 1);
}

// Signing out empties every list of the store before it announces each in
// turn: what the page asks in between must not read the old definitions'
// positions in the emptied list.
TEST_F(CollectionLibraryWorkspaceTest, SigningOutWhileShownReadsNoDefinitionThatIsGone) {
    // "Clients" is at position 1, so a position remembered from this list would point past the end
    // once the list is emptied.
    db.setCollectionDefinitions({CollectionDefinition{.name = "Leads", .category = QString("Productivity")},
                                 CollectionDefinition{.name = "Clients", .category = QString("Sales")}});
    workspace.selectCollection("Clients");
    EXPECT_EQ(workspace.categoryOf("Clients"), "Sales");
    QStringList categories;
    // The slot runs while the store is still announcing its emptied lists, which is the moment the
    // stale position could be used.
    QObject::connect(&db, &DB::clipsChanged, &workspace, [&] { categories << workspace.categoryOf("Clients"); });
    db.unloadProfile();
    ASSERT_EQ(categories.size(), 1);
    // What the category falls back to is left open; it just must not come from the definition that
    // is gone.
    EXPECT_NE(categories.first(), "Sales");
}

TEST_F(CollectionLibraryWorkspaceTest, OnlyTheLatestRefreshAppliesItsResult) {
    // Holds the promise of each refresh in the order they were started, so the test can finish
    // them in another order. Nothing runs on the worker pool here.
    std::vector<std::shared_ptr<QPromise<CollectionContentResult>>> pending;
    workspace.setRefreshRunner([&](CollectionContentRequest) {
        auto promise = std::make_shared<QPromise<CollectionContentResult>>();
        promise->start();
        pending.push_back(promise);
        return promise->future();
    });
    workspace.refreshCollectionContent();
    workspace.refreshCollectionContent();
    ASSERT_EQ(pending.size(), 2u);
    const auto finish = [](QPromise<CollectionContentResult>& promise, const QString& name) {
        CollectionContentResult result;
        result.shortcuts = {{member(name, "Work")}, {0}};
        result.duplicates = std::make_shared<CollectionDuplicates>();
        promise.addResult(result);
        promise.finish();
    };
    // The newer refresh finishes first and turns the loading flag off, which lets settle() return.
    // The older one then arrives late.
    finish(*pending[1], "Second");
    settle();
    finish(*pending[0], "First");
    // A result that is rightly ignored gives nothing to wait for, so a short fixed wait gives a
    // wrong one the chance to show.
    QTest::qWait(test::scaledMs(20));
    ASSERT_EQ(workspace.collectionShortcuts().size(), 1);
    EXPECT_EQ(workspace.collectionShortcuts()[0].name, "Second");

    // The first of two later refreshes, finishing alone, leaves the loading flag on.
    workspace.refreshCollectionContent();
    workspace.refreshCollectionContent();
    // This is the older of the pair. The newer one, at position 3, stays unfinished, so the flag
    // must stay on and "Second" must stay in place.
    finish(*pending[2], "Third");
    QTest::qWait(test::scaledMs(20));
    EXPECT_TRUE(workspace.collectionLoading());
    EXPECT_EQ(workspace.collectionShortcuts()[0].name, "Second");
}

TEST_F(CollectionLibraryWorkspaceTest, PageToggleSelectsTheMissingOrClearsAFullPage) {
    QList<Clip> clips;
    // Padding the number to two digits, "S00" to "S59", makes the order by name the same as the
    // order by number. Sixty shortcuts fill one page of 50 and leave ten on the next.
    for (int i = 0; i < 60; ++i) clips.append(member(QStringLiteral("S%1").arg(i, 2, 10, QChar(u'0')), "Work"));
    db.setClips(clips);
    settle();
    workspace.setCollectionPage(1);
    workspace.toggleShortcutSelection(workspace.pageShortcuts()[0].id);   // one on page 2 stays throughout
    workspace.setCollectionPage(0);
    // With 49 of the 50 rows selected the page is not full, so the first toggle adds the missing
    // one: 1 on page 2 plus 50 makes 51. The second toggle finds the page full and clears its 50,
    // leaving 1.
    selectFirst(49);
    EXPECT_FALSE(workspace.currentPageFullySelected());
    workspace.toggleCurrentPageSelection();
    EXPECT_EQ(workspace.selectedShortcutIDs().size(), 51);
    EXPECT_TRUE(workspace.currentPageFullySelected());
    workspace.toggleCurrentPageSelection();
    EXPECT_EQ(workspace.selectedShortcutIDs().size(), 1);
}

TEST_F(CollectionLibraryWorkspaceTest, CategoryToggleAndHiddenSwitchMoveTheSelection) {
    db.setCollectionDefinitions({CollectionDefinition{.name = "Leads", .category = QString("Productivity")},
                                 CollectionDefinition{.name = "Clients", .category = QString("Sales")}});
    workspace.selectCollection("leads");
    workspace.toggleCategoryFilter("Productivity");
    // The selection keeps the spelling it was given, and it stays because its category is in the
    // filter.
    EXPECT_EQ(workspace.selected(), "leads");
    workspace.toggleCategoryFilter("Sales");
    EXPECT_EQ(workspace.selected(), "leads");
    workspace.toggleCategoryFilter("Productivity");   // the selection's category leaves the filter
    EXPECT_EQ(workspace.selected(), Workspace::allCollections);
    EXPECT_EQ(workspace.filteredCollectionNames(), QStringList({"Clients"}));
    workspace.clearCategoryFilters();
    // Without a filter the names come in the store's order, less the hidden "Secret".
    EXPECT_EQ(workspace.filteredCollectionNames(), QStringList({"Work", "Clients", "Leads", "Ideas"}));

    workspace.setShowHiddenCollections(true);
    EXPECT_EQ(workspace.filteredCollectionNames().size(), 5);
    // The hidden name is stored as "Secret", so hiding it again must recognise the selection in
    // another case.
    workspace.selectCollection("secret");
    workspace.setShowHiddenCollections(false);
    EXPECT_EQ(workspace.selected(), Workspace::allCollections);
    // A selection that is not hidden has to survive the same switch on and off.
    workspace.selectCollection("Work");
    workspace.setShowHiddenCollections(true);
    workspace.setShowHiddenCollections(false);
    EXPECT_EQ(workspace.selected(), "Work");
}

TEST_F(CollectionLibraryWorkspaceTest, CountsFollowDataAndCategoriesButNotTheSearch) {
    db.setCollectionDefinitions({CollectionDefinition{.name = "Leads", .category = QString("Productivity")}});
    db.setClips({member("A", "Leads"), member("B", "Clients")});
    workspace.toggleCategoryFilter("Productivity");
    settle();
    EXPECT_EQ(workspace.shortcutCount("leads"), 1);
    // The shortcut in "Clients" exists, but its collection is outside the chosen category and so
    // counts as 0.
    EXPECT_EQ(workspace.shortcutCount("Clients"), 0);
    workspace.setQuery("nothing like it");
    settle();
    EXPECT_TRUE(workspace.collectionShortcuts().isEmpty());
    // The search has emptied the list, yet the count still covers what the collection holds.
    EXPECT_EQ(workspace.shortcutCount("Leads"), 1);
    db.setCollectionDefinitions({CollectionDefinition{.name = "Leads", .category = QString("Productivity")},
                                 CollectionDefinition{.name = "Clients", .category = QString("Productivity")}});
    // The refresh is asked for directly, so the test does not rely on a definition change starting
    // one.
    workspace.refreshCollectionContent();
    settle();
    EXPECT_EQ(workspace.shortcutCount("Clients"), 1);
}

TEST_F(CollectionLibraryWorkspaceTest, MoveAndAddRewriteTheSelectedShortcutsInOneWrite) {
    // A has a list of collections while B has just its main one, so each case covers both a set
    // and an unset `groups`.
    Clip a = member("A", "Work", QStringList{"Work", "Personal"});
    Clip b = member("B", "Work");
    Clip untouched = member("C", "Leads");
    db.setClips({a, b, untouched});
    settle();
    int writes = 0;
    QObject::connect(&db, &DB::clipsChanged, [&] { ++writes; });

    // Add keeps the main collection: "work" is dropped because it is already the main one, A keeps
    // "Personal" and gains "Ideas", and B gets "Ideas" alone. Move replaces everything: the first
    // name becomes the main collection, one name leaves `groups` unset, and several are stored in
    // full with the main one among them.
    const struct {
        const char* mode;
        QStringList names;
        QString group;
        std::optional<QStringList> groupsOfA;
        std::optional<QStringList> groupsOfB;
    } cases[] = {
        {"Add", {"Ideas", "work"}, "Work", QStringList{"Personal", "Ideas"}, QStringList{"Ideas"}},
        {"Move", {"Leads"}, "Leads", std::nullopt, std::nullopt},
        {"Move", {"Work", "Ideas"}, "Work", QStringList{"Work", "Ideas"}, QStringList{"Work", "Ideas"}},
    };
    for (const auto& c : cases) {
        db.setClips({a, b, untouched});
        // Putting the shortcuts back is itself a write, so the counter is cleared after it. The
        // copies keep their ids, so `a.id` and `b.id` stay valid in each round.
        writes = 0;
        workspace.setSelectingShortcuts(true);
        workspace.toggleShortcutSelection(a.id);
        workspace.toggleShortcutSelection(b.id);
        workspace.toggleShortcutSelection(QUuid::createUuid());   // gone from the store
        workspace.openBulkMove(QString::fromUtf8(c.mode));
        workspace.applyBulkCollectionChange(c.names);
        EXPECT_EQ(writes, 1) << c.mode;
        EXPECT_EQ(db.clips()[0].group, c.group) << c.mode;
        EXPECT_EQ(db.clips()[0].groups, c.groupsOfA) << c.mode;
        EXPECT_EQ(db.clips()[1].groups, c.groupsOfB) << c.mode;
        EXPECT_EQ(db.clips()[2].group, "Leads");
        EXPECT_FALSE(workspace.selectingShortcuts());
        EXPECT_TRUE(workspace.selectedShortcutIDs().isEmpty());
    }
    // No names: nothing changes and the selection stays.
    workspace.setSelectingShortcuts(true);
    workspace.toggleShortcutSelection(a.id);
    workspace.applyBulkCollectionChange({});
    EXPECT_TRUE(workspace.selectingShortcuts());
    EXPECT_EQ(workspace.bulkDeleteLabel(), "Delete 1 selected shortcut");
}

TEST_F(CollectionLibraryWorkspaceTest, RenameCarriesEveryReferenceAlong) {
    // This shortcut is not in the renamed collection. Its doubled "Work" shows that the rewrite
    // also merges names that differ in case, leaving {"Work"}.
    Clip merged = member("Merge", "Work", QStringList{"Work", "work"});
    // Both spellings become "Prospects", which must then appear in the list once.
    Clip lead = member("Lead", "leads", QStringList{"Leads", "LEADS"});
    db.setClips({merged, lead});
    db.setHiddenCollections({"Secret", "leads"});
    db.setCollectionDefinitions({CollectionDefinition{.name = "Leads"}});
    db.setCollectionRecords({CollectionRecord{.collection = "LEADS", .name = "Acme", .alias = "acme"}});
    // These settings hold comma-separated names. Rewriting trims the parts and joins them with ",
    // ", keeping an empty one: "Ideas,,Work " becomes "Ideas, , Work" although it never named the
    // renamed collection.
    defaults.setString("wexaBuilderCollections.CRM", "Clients,Leads");
    defaults.setString("wexaBuilderOutputCollections.CRM", "Ideas,,Work ");
    // An entry is renamed by its "Collection: " prefix; "Variable: Leads" has the same word but
    // names something else.
    defaults.setStringList("wexaBuilderFormulaOrder.CRM", {"Collection: leads", "Variable: Leads"});
    // A number under the same prefix is not a list of names and has to come through untouched.
    defaults.setInt("wexaBuilderCollections.Odd", 3);
    workspace.selectCollection("Leads");

    workspace.renameCollection("Leads", "  Prospects ");
    settleRename();
    EXPECT_EQ(db.collections(), QStringList({"Work", "Clients", "Prospects", "Ideas", "Secret"}));
    EXPECT_EQ(db.hiddenCollections(), QStringList({"Secret", "Prospects"}));
    EXPECT_EQ(db.clips()[0].groups, QStringList({"Work"}));
    EXPECT_EQ(db.clips()[1].group, "Prospects");
    EXPECT_EQ(db.clips()[1].groups, QStringList({"Prospects"}));
    EXPECT_EQ(db.clips()[1].key, "/lead");
    EXPECT_EQ(db.collectionDefinitions()[0].name, "Prospects");
    EXPECT_EQ(db.collectionRecords()[0].collection, "Prospects");
    EXPECT_EQ(db.collectionRecords()[0].alias, "acme");
    EXPECT_EQ(defaults.stringValue("wexaBuilderCollections.CRM"), "Clients, Prospects");
    EXPECT_EQ(defaults.stringValue("wexaBuilderOutputCollections.CRM"), "Ideas, , Work");
    EXPECT_EQ(defaults.stringList("wexaBuilderFormulaOrder.CRM"),
              QStringList({"Collection: Prospects", "Variable: Leads"}));
    EXPECT_EQ(defaults.intValue("wexaBuilderCollections.Odd"), 3);
    EXPECT_EQ(workspace.selected(), "Prospects");

    // Another collection's name, in any case, or the page's all-collections entry changes nothing.
    workspace.renameCollection("Prospects", "work");
    workspace.renameCollection("Prospects", Workspace::allCollections);
    // A refused name starts no background work, so the flag can be read without waiting.
    EXPECT_FALSE(workspace.renaming());
    EXPECT_EQ(db.collections()[2], "Prospects");

    // A collection no shortcut or record is in: neither list is rewritten.
    QSignalSpy clipsWritten(&db, &DB::clipsChanged);
    QSignalSpy recordsWritten(&db, &DB::collectionRecordsChanged);
    workspace.renameCollection("Ideas", "Thoughts");
    settleRename();
    EXPECT_EQ(db.collections()[3], "Thoughts");
    EXPECT_EQ(clipsWritten.size(), 0);
    EXPECT_EQ(recordsWritten.size(), 0);
}

// The rewrite runs in the background: changes the store takes meanwhile are
// kept, and the rename reaches them too.
TEST_F(CollectionLibraryWorkspaceTest, RenameKeepsChangesMadeWhileItRuns) {
    db.setClips({member("Lead", "Leads")});
    db.setCollectionRecords({CollectionRecord{.collection = "Leads", .name = "Acme", .alias = "acme"}});
    workspace.renameCollection("Leads", "Prospects");
    EXPECT_EQ(db.collections()[2], "Leads") << "the store changes all at once, later";
    // The new items are appended to the store's current lists while the rename is under way. If
    // the rename wrote back lists it had copied at the start, these would be lost.
    db.setClips(db.clips() + QList<Clip>{member("Added", "leads")});
    db.setCollectionRecords(db.collectionRecords() +
                            QList<CollectionRecord>{CollectionRecord{.collection = "Leads", .name = "Beta", .alias = "beta"}});
    settleRename();
    ASSERT_EQ(db.clips().size(), 2);
    EXPECT_EQ(db.clips()[0].group, "Prospects");
    EXPECT_EQ(db.clips()[1].group, "Prospects");
    ASSERT_EQ(db.collectionRecords().size(), 2);
    EXPECT_EQ(db.collectionRecords()[1].collection, "Prospects");
    EXPECT_EQ(db.collections()[2], "Prospects");
    EXPECT_EQ(workspace.selected(), "Prospects");

    // A name taken while the rename ran stops it.
    workspace.renameCollection("Prospects", "Pipeline");
    // "pipeline" differs in case from the new name and still blocks it. The rename gives up
    // without touching the shortcuts, and it must clear its running flag on this path too, or the
    // wait below times out.
    db.setCollections(db.collections() + QStringList{"pipeline"});
    settleRename();
    EXPECT_EQ(db.collections()[2], "Prospects");
    EXPECT_EQ(db.clips()[0].group, "Prospects");
}

TEST_F(CollectionLibraryWorkspaceTest, DefinitionSaveCreatesOrSelectsTheExistingCollection) {
    workspace.saveDefinition(CollectionDefinition{.name = "clients"});
    EXPECT_EQ(workspace.selected(), "Clients");
    // An existing collection is just selected; the definition passed in is not stored.
    EXPECT_TRUE(db.collectionDefinitions().isEmpty());
    workspace.saveDefinition(CollectionDefinition{.name = "Customers"});
    EXPECT_EQ(db.collections().last(), "Customers");
    EXPECT_EQ(db.collectionDefinitions().size(), 1);
    EXPECT_EQ(workspace.selected(), "Customers");
    // The name of the all-collections entry is reserved, so a definition carrying it is not saved.
    workspace.saveDefinition(CollectionDefinition{.name = Workspace::allCollections});
    EXPECT_FALSE(db.collections().contains(Workspace::allCollections));
}

TEST_F(CollectionLibraryWorkspaceTest, RecordEditedUnderAllCollectionsStaysInItsOwnCollection) {
    db.setCollectionDefinitions({CollectionDefinition{.name = "Clients", .fields = {{.name = "Email"}}}});
    const CollectionRecord stored{.collection = "clients", .name = "Acme", .alias = "ast"};
    db.setCollectionRecords({stored});
    workspace.editRecord(stored);
    const CollectionDefinition definition = workspace.recordEditorDefinition();
    // The name is spelled as in the record, while the fields come from the stored "Clients"
    // definition, found without regard to case.
    EXPECT_EQ(definition.name, "clients");
    EXPECT_EQ(definition.fields.size(), 1);

    workspace.selectCollection("Leads");
    workspace.editRecord(stored);
    EXPECT_EQ(workspace.recordEditorDefinition().name, "Leads");   // a bare definition of the selection

    workspace.selectAllCollections();
    // The copy keeps the record's id, so saving replaces the stored record instead of adding a
    // second one.
    CollectionRecord changed = stored;
    changed.name = "Acme Ltd";
    workspace.saveRecord(changed);
    ASSERT_EQ(db.collectionRecords().size(), 1);
    EXPECT_EQ(db.collectionRecords()[0].name, "Acme Ltd");
    EXPECT_EQ(db.collectionRecords()[0].collection, "clients");
    workspace.saveRecord(CollectionRecord{.collection = Workspace::allCollections, .name = "Never"});
    EXPECT_EQ(db.collectionRecords().size(), 1);
}

TEST_F(CollectionLibraryWorkspaceTest, AddRecordUnderAllCollectionsPicksCustomersElsePersonal) {
    workspace.addRecord();
    // "Personal" is not in the list the fixture stored, yet it can be selected.
    EXPECT_EQ(workspace.selected(), "Personal");
    EXPECT_TRUE(workspace.showRecordForm);
    db.setCollections(db.collections() + QStringList{"customers"});
    workspace.selectAllCollections();
    workspace.addRecord();
    // Once the collection exists it is preferred, and selected in the store's lower-case spelling.
    EXPECT_EQ(workspace.selected(), "customers");
    EXPECT_FALSE(workspace.editingRecord.has_value());
}

TEST_F(CollectionLibraryWorkspaceTest, NewShortcutPresetsPersonalOnlyFromTheHeader) {
    // The header replaces the all-collections selection with "Personal", whereas the controls pass
    // the selection on as it is.
    workspace.newShortcutFromHeader();
    workspace.newShortcutFromControls();
    EXPECT_EQ(newShortcuts, QStringList({"Personal", Workspace::allCollections}));
}

TEST_F(CollectionLibraryWorkspaceTest, CategoryOfABuiltInCollectionNeverChanges) {
    // The built-in collection is recognised in lower case too, so no definition is created to hold
    // the category.
    workspace.setCategory("personal", "Sales");
    EXPECT_TRUE(db.collectionDefinitions().isEmpty());
    workspace.setCategory("Leads", "Sales");
    ASSERT_EQ(db.collectionDefinitions().size(), 1);
    EXPECT_EQ(db.collectionDefinitions()[0].category, "Sales");
    // Setting a category on a collection without a definition creates a bare one, with no fields
    // invented for it.
    EXPECT_TRUE(db.collectionDefinitions()[0].fields.isEmpty());
    EXPECT_EQ(workspace.categoryOf("leads"), "Sales");
}

}  // namespace
}  // namespace nubo
