/*
 * Checks which shortcuts the list model shows, on which page, and what the bulk actions do to the
 * store, using a real DB in a temporary folder. A store or filter change leads to a refresh whose
 * answer comes back later and is announced by visibleClipsChanged, so the tests wait for that
 * signal, mostly through settle(), before they read the list. Filter choices, menus and the page
 * number can be read at once. Two tests install their own filter runner, to decide when answers
 * arrive or to record what a run was given.
 */
#include "shortcuts/list/ShortcutListModel.h"

#include "core/DB.h"
#include "core/Defaults.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace nubo;

namespace {

// Keeps the order of the clips, so comparing with a list of keys checks the order as well as the
// contents.
QStringList keysOf(const QList<Clip>& clips) {
    QStringList keys;
    for (const Clip& clip : clips) keys << clip.key;
    return keys;
}

// Keys run from "/c0" upwards, so a key tells the clip's position in the store and with it the
// page it must fall on.
QList<Clip> numberedClips(int count, const QString& group = QStringLiteral("Personal")) {
    QList<Clip> clips;
    for (int i = 0; i < count; ++i)
        clips << Clip{.key = QStringLiteral("/c%1").arg(i), .name = QStringLiteral("n%1").arg(i), .text = "t", .group = group};
    return clips;
}

// A store with two user collections in categories of their own: "Recipes"
// (Cooking, hidden) and "Clients" (Business), beside the built-in ones.
class ShortcutListModelTest : public ::testing::Test {
protected:
    ShortcutListModelTest() {
        db.setCollections(db.collections() + QStringList{"Recipes", "Clients"});
        // The definition says "recipes" where the collection is "Recipes", so the checks on
        // Cooking pass only if the two are matched ignoring case.
        db.setCollectionDefinitions({CollectionDefinition{.name = "recipes", .category = QString("Cooking")},
                                     CollectionDefinition{.name = "Clients", .category = QString("Business")}});
        db.setHiddenCollections({"Recipes"});
        // Tests refer to these clips by position: 0 is "/soup", 1 "/acme", 2 "/both" and 3 "/ty".
        // "/both" is in two visible collections, one of them written "work", and in the hidden
        // one.
        db.setClips({Clip{.key = "/soup", .name = "Soup", .text = "Tomato soup", .group = "Recipes"},
                     Clip{.key = "/acme", .name = "Acme", .text = "Dear Acme", .group = "Clients"},
                     Clip{.key = "/both", .name = "Both", .text = "x", .group = "Personal",
                          .groups = QStringList{"Personal", "work", "Recipes"}},
                     Clip{.key = "/ty", .name = "Thanks", .text = "Thank you", .group = "Work"}});
    }

    // Runs a refresh to its end.
    void settle(ShortcutListModel& model) {
        const int generation = model.listFilterGeneration();
        // The spy must exist before the refresh starts, or a quick answer would be missed. A
        // failed ASSERT leaves only this helper; the calling test carries on.
        QSignalSpy applied(&model, &ShortcutListModel::visibleClipsChanged);
        model.refreshVisibleClips();
        ASSERT_TRUE(applied.wait(nubo::test::scaledMs(5000))) << generation;
    }

    // The order matters: the DB takes the defaults and the folder's path, and is destroyed before
    // the folder is removed.
    QTemporaryDir folder;
    Defaults defaults;
    DB db{defaults, folder.path()};
};

TEST_F(ShortcutListModelTest, MyShortcutsFiltersByCollectionCategoryAndHiddenSwitch) {
    ShortcutListModel model(db);
    model.setSection(ShortcutListModel::myShortcuts);
    settle(model);
    EXPECT_EQ(keysOf(model.visibleClips()), (QStringList{"/acme", "/both", "/ty"}));   // "/soup" only in a hidden one

    // A further collection in another letter case counts for the collection filter.
    model.chooseCollection("Work");
    // "/both" has "Personal" as its main collection and stays through its further one, "work";
    // "/acme" is only in "Clients" and drops out.
    settle(model);
    EXPECT_EQ(keysOf(model.visibleClips()), (QStringList{"/both", "/ty"}));

    // With "Work" still chosen, "/soup" could not show below, whatever the category.
    model.clearFilters();
    model.setShowHiddenInShortcuts(true);
    model.chooseCategory("cooking");   // the definition's category, matched ignoring case
    settle(model);
    EXPECT_EQ(keysOf(model.visibleClips()), (QStringList{"/soup", "/both"}));

    // On another page the "My shortcuts" filters have no effect.
    model.setSection("Live & dynamic");
    // Cooking is still chosen and hidden collections are still shown, which let "/soup" through a
    // moment ago.
    settle(model);
    EXPECT_FALSE(keysOf(model.visibleClips()).contains("/acme"));
    EXPECT_FALSE(keysOf(model.visibleClips()).contains("/soup"));
}

TEST_F(ShortcutListModelTest, CategoryOfACollectionMissingFromTheTableIsSuggestedFromItsName) {
    // The static filter works on a snapshot alone, so there is no refresh to wait for. "/a" is in
    // the table under "clients", which makes it Business, and it drops out of Utilities.
    ShortcutListModel::Snapshot snapshot{.clips = {Clip{.key = "/a", .group = "Clients"}, Clip{.key = "/b", .group = ""}},
                                         .section = ShortcutListModel::myShortcuts,
                                         .collection = ShortcutListModel::allCollections,
                                         .category = "Utilities",
                                         .categoryByCollection = {{"clients", "Business"}}};
    // The empty name is in no table: its suggestion ("Utilities" when no keyword matches) decides.
    EXPECT_EQ(keysOf(ShortcutListModel::filterVisibleClips(snapshot)), QStringList{"/b"});
}

TEST_F(ShortcutListModelTest, MenusFollowTheHiddenSwitchAndTheCategory) {
    ShortcutListModel model(db);
    model.setSection(ShortcutListModel::myShortcuts);
    const QStringList categories = model.shortcutsCollectionCategories();
    // The entry for all categories heads the menu and must not turn up again among the real ones.
    EXPECT_EQ(categories.first(), ShortcutListModel::allCategories);
    EXPECT_EQ(categories.count(ShortcutListModel::allCategories), 1);
    EXPECT_TRUE(categories.contains("Business"));
    EXPECT_FALSE(categories.contains("Cooking"));
    EXPECT_FALSE(model.shortcutsCollectionOptions().contains("Recipes"));

    model.setShowHiddenInShortcuts(true);
    EXPECT_TRUE(model.shortcutsCollectionCategories().contains("Cooking"));
    model.chooseCollection("RECIPES");
    model.chooseCategory("Cooking");   // the collection is among the options, in another case: it stays
    // The filter keeps the spelling it was given, while the menu below shows the store's
    // "Recipes".
    EXPECT_EQ(model.shortcutCollectionFilter(), "RECIPES");
    EXPECT_EQ(model.shortcutsCollectionOptions(), QStringList{"Recipes"});
    model.chooseCategory("Business");   // not among them any more
    EXPECT_EQ(model.shortcutCollectionFilter(), ShortcutListModel::allCollections);

    // With the category back to all, the hidden switch is what resets the collection below.
    model.chooseCategory(ShortcutListModel::allCategories);
    model.chooseCollection("recipes");
    model.setShowHiddenInShortcuts(false);   // a hidden collection cannot stay chosen
    EXPECT_EQ(model.shortcutCollectionFilter(), ShortcutListModel::allCollections);
    // "Clients" is visible either way, so turning the switch on and off leaves it chosen.
    model.chooseCollection("Clients");
    model.setShowHiddenInShortcuts(true);
    model.setShowHiddenInShortcuts(false);
    EXPECT_EQ(model.shortcutCollectionFilter(), "Clients");
    EXPECT_TRUE(model.filtersActive());
}

TEST_F(ShortcutListModelTest, PagesOfFiftyClampWhenTheListShrinks) {
    // 120 clips make pages of 50, 50 and 20. Going back from page 0 stays there, and five steps
    // forward stop at index 2, which starts with clip 100.
    db.setClips(numberedClips(120));
    ShortcutListModel model(db);
    model.setSection(ShortcutListModel::myShortcuts);
    settle(model);
    EXPECT_EQ(ShortcutListModel::pageCount(120), 3);
    EXPECT_EQ(model.pagedClips().size(), 50);
    model.previousPage();
    EXPECT_EQ(model.currentPage(), 0);
    for (int i = 0; i < 5; ++i) model.nextPage();
    EXPECT_EQ(model.currentPage(), 2);
    EXPECT_EQ(keysOf(model.pagedClips()).first(), "/c100");
    EXPECT_EQ(model.pagedClips().size(), 20);

    // A store change keeps the page but clamps it to the new last page.
    db.setClips(numberedClips(60));
    // 60 clips leave two pages, so index 2 becomes 1, which holds clips 50 to 59.
    settle(model);
    EXPECT_EQ(model.currentPage(), 1);
    EXPECT_EQ(model.pagedClips().size(), 10);

    // A new search goes back to the first page.
    db.setSearch("c5");
    // Read without settle(): the page goes back as the search is set, not when its answer comes.
    EXPECT_EQ(model.currentPage(), 0);
}

TEST_F(ShortcutListModelTest, OnlyTheLatestRefreshChangesTheList) {
    ShortcutListModel model(db);
    std::vector<std::shared_ptr<QPromise<QList<qsizetype>>>> pending;
    // A refresh gets a future that stays open until the test finishes its promise, so the test
    // decides the order of the answers. An answer is a list of positions in the store's clips.
    model.setFilterRunner([&](ShortcutListModel::Snapshot) {
        auto promise = std::make_shared<QPromise<QList<qsizetype>>>();
        pending.push_back(promise);
        promise->start();
        return promise->future();
    });
    model.refreshVisibleClips();
    model.refreshVisibleClips();
    ASSERT_EQ(pending.size(), 2u);

    const auto finish = [](QPromise<QList<qsizetype>>& promise, QList<qsizetype> positions) {
        promise.addResult(std::move(positions));
        promise.finish();
    };
    // The second refresh answers first, with positions 0 and 3: "/soup" and "/ty".
    finish(*pending[1], {0, 3});
    QTRY_COMPARE(model.visibleCount(), 2);
    finish(*pending[0], {0, 1, 2});   // older, arriving late
    // Gives the late answer time to arrive; had it been taken, three clips would be listed.
    QTest::qWait(50);
    EXPECT_EQ(keysOf(model.visibleClips()), (QStringList{"/soup", "/ty"}));
}

TEST_F(ShortcutListModelTest, ALongerSearchFiltersOnlyWhatIsListed) {
    ShortcutListModel model(db);
    std::vector<ShortcutListModel::Snapshot> runs;
    std::vector<QList<qsizetype>> answers;
    // Runs the real filter, but records each snapshot and its answer. The snapshot's within holds
    // the positions a run can limit itself to, and has no value when the run must go through the
    // whole store.
    model.setFilterRunner([&](ShortcutListModel::Snapshot snapshot) {
        runs.push_back(snapshot);
        answers.push_back(ShortcutListModel::filterVisiblePositions(snapshot));
        return QtFuture::makeReadyFuture(answers.back());
    });
    QSignalSpy applied(&model, &ShortcutListModel::visibleClipsChanged);
    model.setSection(ShortcutListModel::myShortcuts);
    ASSERT_TRUE(applied.wait(nubo::test::scaledMs(5000)));
    EXPECT_FALSE(runs.back().within);

    struct Step { const char* query; bool narrowed; QStringList shown; };
    // "TH" extends "t", and "tha" extends "TH", whatever the letter case, so those runs need only
    // the clips listed before. "acme" does not extend "tha" and must start over: within the single
    // "/ty" it would find nothing.
    const Step steps[] = {
        {"t", true, {"/both", "/ty"}},
        {"TH", true, {"/both", "/ty"}},
        {"tha", true, {"/ty"}},
        {"acme", false, {"/acme"}},   // not within what "tha" listed
    };
    for (const Step& step : steps) {
        applied.clear();
        db.setSearch(step.query);
        // The answer may already have been applied inside setSearch, and wait() sees only signals
        // that come after it is called, so the count is looked at first.
        ASSERT_TRUE(applied.count() > 0 || applied.wait(nubo::test::scaledMs(5000))) << step.query;
        EXPECT_EQ(runs.back().within.has_value(), step.narrowed) << step.query;
        // The current run's answer is already the last entry, so the one before it is the list
        // being narrowed.
        if (step.narrowed) EXPECT_EQ(*runs.back().within, answers[answers.size() - 2]) << step.query;
        EXPECT_EQ(keysOf(model.visibleClips()), step.shown) << step.query;
    }

    // Changed shortcuts are filtered in full, even for the same query.
    QList<Clip> changed = db.clips();
    // "/ty" now matches "acme" but was not in the last list, so narrowing that list would miss it.
    changed[3].name = "Acme fan";
    db.setClips(changed);
    // Clearing after the change loses nothing, because a store change starts its refresh only
    // after a delay.
    applied.clear();
    ASSERT_TRUE(applied.wait(nubo::test::scaledMs(5000)));
    EXPECT_FALSE(runs.back().within);
    EXPECT_EQ(keysOf(model.visibleClips()), (QStringList{"/acme", "/ty"}));
}

TEST_F(ShortcutListModelTest, StoreChangesCloseTogetherStartOneRefresh) {
    ShortcutListModel model(db);
    model.setSection(ShortcutListModel::myShortcuts);
    settle(model);
    // The generation goes up by one for a refresh, so three changes in a row must add one, and the
    // list must hold the third set.
    const int before = model.listFilterGeneration();
    QSignalSpy applied(&model, &ShortcutListModel::visibleClipsChanged);
    db.setClips(numberedClips(1));
    db.setClips(numberedClips(2));
    db.setClips(numberedClips(3));
    EXPECT_EQ(model.listFilterGeneration(), before);   // nothing before the store settles
    ASSERT_TRUE(applied.wait(nubo::test::scaledMs(2000)));
    EXPECT_EQ(model.listFilterGeneration(), before + 1);
    EXPECT_EQ(model.visibleClips().size(), 3);
}

TEST_F(ShortcutListModelTest, BulkActionsReachTickedShortcutsThatAreFilteredOut) {
    ShortcutSelection selection(db);
    QSignalSpy notices(&selection, &ShortcutSelection::notice);
    // The selection works by ID, so clips from this earlier copy still tick the right entries of
    // the store.
    const QList<Clip> clips = db.clips();
    selection.toggleMode();
    selection.toggleSelection(clips[0]);
    selection.toggleSelection(clips[3]);
    selection.toggleSelection(clips[3]);   // untick
    selection.toggleSelection(clips[1]);
    db.setSearch("soup");   // the list no longer shows "/acme"; the selection does not care

    // The first name becomes the main collection and the whole list replaces the clip's
    // collections.
    selection.moveSelectedShortcuts({"Work", "Personal"});
    EXPECT_EQ(db.clips()[0].group, "Work");
    EXPECT_EQ(db.clips()[0].groups, (QStringList{"Work", "Personal"}));
    EXPECT_EQ(db.clips()[1].key, "/acme");
    EXPECT_EQ(db.clips()[1].group, "Work");
    EXPECT_EQ(db.clips()[3].text, "Thank you");   // unticked: left alone
    EXPECT_EQ(notices.takeLast().at(0).toString(), "Moved selected shortcuts to Work, Personal.");
    EXPECT_FALSE(selection.selectingShortcuts());
    EXPECT_TRUE(selection.selectedShortcutIDs().isEmpty());

    // The move ended select mode and emptied the selection, so the next action has to turn it on
    // again.
    selection.toggleMode();
    selection.toggleSelection(db.clips()[2]);
    selection.moveSelectedShortcuts({"Writing"});   // one name: no further collections left over
    EXPECT_EQ(db.clips()[2].group, "Writing");
    EXPECT_FALSE(db.clips()[2].groups.has_value());

    selection.toggleMode();
    selection.toggleSelection(db.clips()[1]);
    selection.toggleSelection(db.clips()[2]);
    selection.deleteSelected();
    EXPECT_EQ(keysOf(db.clips()), (QStringList{"/soup", "/ty"}));
    QFile stored(db.dir() + "/" + DB::clipsFile);   // and the store was written
    // No event loop runs between the delete and this read, so the file must be written by the time
    // deleteSelected() returns.
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains("/acme"));
}

}  // namespace
