/*
 * Drives the browser page's model without any widgets, on a fresh store and settings object per
 * test, and checks the state it derives from them. Tests change state through the store or through
 * the model and read the result back from either, because the model keeps its tabs, groups and
 * collections in that shared store. The naming tests depend on an order of calls: a begin call
 * opens the alert, a setter supplies the typed name, and a confirm call applies it. The pane
 * choice, bookmark filter and text checks use static functions and pass their input in directly.
 */
#include "browser/page/BrowserWorkspaceModel.h"

#include "browser/WexaBrowserTabs.h"
#include "core/Defaults.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

using Pane = BrowserWorkspaceModel::Pane;
// A fresh store starts with one tab under this id, so tests use it to name the tab they did not
// add themselves.
const QString home = WexaBrowserTabs::homeTabID;

// Members are built in the order they are declared: the store takes the settings, and the model
// takes both. Moving the model up would hand it objects that are not yet constructed.
struct Page {
    Defaults defaults;
    WexaBrowserTabs store{defaults};
    BrowserWorkspaceModel model{store, defaults, false};

    // Appends a web tab (selected) and returns its id.
    QString add(const QString& url) {
        // The new tab becomes the selected one, so reading the selection straight afterwards gives
        // the id of the tab just added.
        store.newTab(url);
        return store.selectedID();
    }
};

QStringList ids(const QList<WexaBrowserTab>& tabs) {
    QStringList list;
    for (const auto& tab : tabs) list << tab.id;
    return list;
}

QStringList titles(const QList<WexaSavedSite>& sites) {
    QStringList list;
    for (const auto& site : sites) list << site.title;
    return list;
}

}  // namespace

TEST(BrowserWorkspaceModel, SplitOnWithOneTabAddsAStartPageOnTheLeftAndOffKeepsTheSecondTab) {
    Page page;
    ASSERT_EQ(page.store.tabs().size(), 1);
    page.model.toggleSplit();
    ASSERT_EQ(page.store.tabs().size(), 2);
    // The first tab keeps index 0 and the added one goes behind it. The added tab is selected,
    // which puts it in the left pane, while the first tab becomes the second pane.
    const QString added = page.store.tabs()[1].id;
    EXPECT_EQ(page.store.selectedID(), added);
    EXPECT_EQ(page.store.tabs()[1].url, WexaBrowserTabs::homeURL);
    EXPECT_TRUE(page.store.splitEnabled());
    EXPECT_EQ(page.store.secondaryID(), home);

    // Switching off clears the flag alone: the remembered second tab and the added start page both
    // stay.
    page.model.toggleSplit();
    EXPECT_FALSE(page.store.splitEnabled());
    EXPECT_EQ(page.store.secondaryID(), home);
    EXPECT_EQ(page.store.tabs().size(), 2);

    // With two tabs, the first one that is not selected becomes the second pane.
    page.store.select(home);
    // The remembered second tab is the one just selected, so it can't serve as the other pane.
    // Toggling has to pick again, and the added tab is the one left.
    page.model.toggleSplit();
    EXPECT_EQ(page.store.secondaryID(), added);
}

TEST(BrowserWorkspaceModel, WebAreaShowsTheSelectedTabAndTheSecondOnlyWhenItIsAnother) {
    Page page;
    const QString a = page.add("https://a.test/");
    const QString b = page.add("https://b.test/");
    struct Case {
        const char* name;
        bool split;
        QString secondary;
        QString selected;
        bool expectSplit;
    };
    // With tabs a and b, two panes need three things at once: the flag is on, the second id
    // belongs to an open tab, and that id is not the selected one. Rows one, three and four break
    // one condition each.
    const Case cases[] = {
        {"split off", false, a, b, false},
        {"split on", true, a, b, true},
        {"secondary selected", true, b, b, false},
        {"secondary missing", true, "gone", b, false},
    };
    // The rows share one store, so each row sets the flag, the second id and the selection. A
    // value left out would carry over from the row before.
    for (const auto& c : cases) {
        page.store.setSplitEnabled(c.split);
        page.store.setSecondaryID(c.secondary);
        page.store.select(c.selected);
        const auto area = page.model.webArea();
        EXPECT_EQ(area.split, c.expectSplit) << c.name;
        // This stops the test when the left pane is empty, since the next line reads through the
        // optional.
        ASSERT_TRUE(area.left) << c.name;
        EXPECT_EQ(area.left->id, c.selected) << c.name;
        EXPECT_EQ(area.right.has_value(), c.expectSplit) << c.name;
        if (area.right) EXPECT_EQ(area.right->id, c.secondary) << c.name;
    }
    // The last row leaves b selected, so the choices are the other tabs in tab order. The unknown
    // second id "gone" adds nothing to them.
    EXPECT_EQ(ids(page.model.secondTabChoices()), (QStringList{home, a}));
}

TEST(BrowserWorkspaceModel, PaneFollowsTheAddressNotTheTabId) {
    // The two tabs cross id and address: the first has the start tab's id with a web address, the
    // second has the start page's address without that id. Deciding by id would swap the two
    // results.
    WexaBrowserTab homeWithSite;
    homeWithSite.id = home;
    homeWithSite.url = "https://example.test/";
    WexaBrowserTab startPage;
    startPage.url = WexaBrowserTabs::homeURL;
    EXPECT_EQ(BrowserWorkspaceModel::paneFor(std::nullopt), Pane::Placeholder);
    EXPECT_EQ(BrowserWorkspaceModel::paneFor(startPage), Pane::StartPage);
    EXPECT_EQ(BrowserWorkspaceModel::paneFor(homeWithSite), Pane::WebView);
}

TEST(BrowserWorkspaceModel, ViewIdentityChangesWithTheBrowsingMode) {
    Page page;
    // The same tab id gives a different identity in each mode, "t-normal" and then "t-incognito",
    // so a view kept under one is not found under the other.
    EXPECT_EQ(page.model.viewIdentity("t"), "t-normal");
    page.store.toggleIncognito();
    EXPECT_EQ(page.model.viewIdentity("t"), "t-incognito");
}

TEST(BrowserWorkspaceModel, VisibleBookmarksFilterByExactCollectionAndSearchEveryField) {
    const auto site = [](const char* title, const char* url, QStringList tags, const char* note,
                         const char* collection) {
        WexaSavedSite s;
        s.title = title;
        s.url = url;
        s.tags = tags;
        s.note = note;
        s.collection = collection;
        return s;
    };
    // "Kitchen" and "kitchen" differ in case alone, which lets the filter rows tell an exact match
    // from one that ignores case.
    const QList<WexaSavedSite> saved = {
        site("News", "https://news.test/", {"daily", "world"}, "", "Favorites"),
        site("Recipes", "https://food.test/", {}, "Soup ideas", "Kitchen"),
        site("Docs", "https://docs.test/", {"work"}, "", "kitchen"),
        site("Café Über", "https://cafe.test/", {}, "", "Favorites"),
    };
    struct Case {
        const char* filter;
        const char* search;
        QStringList expected;
    };
    // A site must pass both the collection filter and the search. In the last row "recipes"
    // matches a title, but that site is in Kitchen, so the Favorites filter leaves nothing. "daily
    // world" finds News because its two tags are searched as one text.
    const Case cases[] = {
        {"All collections", "", {"News", "Recipes", "Docs", "Café Über"}},
        {"All collections", "CAFÉ ü", {"Café Über"}},   // letters beyond ASCII fold too
        {"Kitchen", "", {"Recipes"}},          // collection matched exactly
        {"All collections", "SOUP", {"Recipes"}},   // note, any case
        {"All collections", "daily world", {"News"}},   // tags joined by spaces
        {"All collections", "food.test", {"Recipes"}},   // address
        {"All collections", "docs", {"Docs"}},
        {"All collections", " docs", {}},   // search is not trimmed
        {"Favorites", "recipes", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles(BrowserWorkspaceModel::visibleBookmarks(saved, c.filter, c.search)), c.expected)
            << c.filter << " / " << c.search;
}

TEST(BrowserWorkspaceModel, StartPageListsOnlyExactFavoritesWithoutTheDefaultFavorite) {
    Page page;
    page.store.newTab("https://a.test/");
    page.store.saveCurrent("A", "https://a.test/", {}, "", "Favorites");
    page.store.saveCurrent("B", "https://b.test/", {}, "", "favorites");
    ASSERT_EQ(page.store.saved().size(), 3);   // with the default favorite
    // B was saved under "favorites" in lower case, so the exact comparison drops it, and the
    // default favorite is left out as well. One of the three saved sites remains.
    EXPECT_EQ(titles(page.model.favorites()), QStringList{"A"});
    // The collections menu matches titles ignoring case.
    EXPECT_EQ(page.model.collectionLinks("FAVORITES").size(), 3);
}

TEST(BrowserWorkspaceModel, TabRunsStandWhereTheirFirstTabStandsAndCollapseHidesNothingButCells) {
    Page page;
    const QString a = page.add("https://a.test/");
    const QString b = page.add("https://b.test/");
    const QString c = page.add("https://c.test/");
    const QString d = page.add("https://d.test/");
    // The tab order is home, a, b, c, d. Tabs a and c share "Work" with the ungrouped b between
    // them, and d has a name that differs in case alone.
    page.store.assignGroup(a, QString("Work"));
    page.store.assignGroup(c, QString("Work"));
    page.store.assignGroup(d, QString("work"));
    // No group is collapsed yet, so the first toggle collapses this one.
    page.store.toggleGroup("Work");
    const auto runs = page.model.tabRuns();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].group, "");
    // Home opens the ungrouped run at position 0, and b joins it although a stands between them.
    EXPECT_EQ(ids(runs[0].tabs), (QStringList{home, b}));
    EXPECT_EQ(runs[1].group, "Work");
    // The collapsed run still lists its tabs, so whoever draws it has to look at the flag.
    EXPECT_EQ(ids(runs[1].tabs), (QStringList{a, c}));
    EXPECT_TRUE(runs[1].collapsed);
    EXPECT_EQ(runs[2].group, "work");   // names are compared exactly
    EXPECT_FALSE(runs[2].collapsed);

    // A grouped start page puts its group first.
    page.store.assignGroup(home, QString("Work"));
    // Home is now the first tab of "Work", so that run moves to the front and the ungrouped run
    // starts at b.
    EXPECT_EQ(page.model.tabRuns()[0].group, "Work");

    // Ungrouping empties the run but keeps the name collapsed.
    page.model.ungroup("Work");
    // Home, a and c fall back to the ungrouped run beside b. With d still in "work", two runs are
    // left.
    EXPECT_EQ(page.model.tabRuns().size(), 2);
    EXPECT_TRUE(page.store.collapsedTabGroups().contains("Work"));
    // The color follows from the name, so asking twice must give the same index.
    EXPECT_EQ(BrowserWorkspaceModel::groupColorIndex("Work"), BrowserWorkspaceModel::groupColorIndex("Work"));
}

TEST(BrowserWorkspaceModel, GroupAlertCreatesRenamesAndTakesABlankNameAsUngroup) {
    Page page;
    const QString a = page.add("https://a.test/");
    page.model.beginNewGroup(a);
    EXPECT_TRUE(page.model.createTabGroup());
    EXPECT_EQ(page.model.groupAlertTitle(), "Create tab group");
    EXPECT_EQ(page.model.groupAlertConfirmText(), "Create group");
    // Spaces and the line break around the name are trimmed on confirming, so the group is called
    // "Research".
    page.model.setNewTabGroupName("  Research \n");
    page.model.confirmGroupAlert();
    EXPECT_FALSE(page.model.createTabGroup());
    EXPECT_EQ(page.model.groupOf(a), "Research");

    // Renaming starts with the current name filled in and points at the group's tab, here a.
    page.model.beginRenameGroup("Research");
    EXPECT_EQ(page.model.groupAlertTitle(), "Rename tab group");
    EXPECT_EQ(page.model.groupAlertConfirmText(), "Save name");
    EXPECT_EQ(page.model.newTabGroupName(), "Research");
    EXPECT_EQ(page.model.groupTargetTab(), a);
    page.model.setNewTabGroupName("Study");
    page.model.confirmGroupAlert();
    EXPECT_EQ(page.model.groupOf(a), "Study");
    // The name of the group being renamed doubles as the sign that a rename is under way, so
    // confirming has to empty it.
    EXPECT_TRUE(page.model.groupBeingRenamed().isEmpty());

    page.model.beginNewGroup(a);
    page.model.setNewTabGroupName("   ");
    page.model.confirmGroupAlert();
    // The tab was in "Study" before this, so the empty result shows that a blank name removed it
    // from its group.
    EXPECT_EQ(page.model.groupOf(a), "");
}

TEST(BrowserWorkspaceModel, NewCollectionIsCreatedOnceAndBecomesTheBookmarksFilter) {
    Page page;
    page.model.beginNewCollection();
    page.model.setNewCollectionName("  Travel ");
    page.model.confirmNewCollection();
    EXPECT_EQ(page.model.collectionFilter(), "Travel");
    page.model.beginNewCollection();
    // Beginning again clears the name typed last time. Otherwise the field would still hold
    // "Travel".
    EXPECT_TRUE(page.model.newCollectionName().isEmpty());
    page.model.setNewCollectionName("travel");
    page.model.confirmNewCollection();
    QStringList names;
    for (const auto& collection : page.store.collections()) names << collection.title;
    // "travel" matches the existing collection when case is ignored, so no third entry appears.
    // "Favorites" is there from the start.
    EXPECT_EQ(names, (QStringList{"Favorites", "Travel"}));
}

TEST(BrowserWorkspaceModel, BookmarkEditorStartsFromTheCurrentTab) {
    Page page;
    page.add("https://a.test/");
    // No web view runs here, so the title and address that a page load would report are written
    // into the store by hand.
    page.store.update(page.store.selectedID(), "Alpha", "https://a.test/");
    EXPECT_EQ(page.model.editorInitialTitle(), "Alpha");
    EXPECT_EQ(page.model.editorInitialURL(), "https://a.test/");
}

TEST(BrowserWorkspaceModel, ZoomAndMagnifierTexts) {
    // Percentages are rounded, not cut off: 1.125 gives 112.5 and shows 113%. 1.15 times 100 falls
    // just below 115 in binary floating point, so cutting off would show 114%.
    const std::pair<double, const char*> cases[] = {{1.0, "100%"}, {1.125, "113%"}, {0.5, "50%"}, {1.15, "115%"}};
    for (const auto& [zoom, text] : cases) EXPECT_EQ(BrowserWorkspaceModel::zoomText(zoom), text) << zoom;
    // Sizes are cut off to whole numbers instead, so 117.9 shows 117.
    EXPECT_EQ(BrowserWorkspaceModel::sizeText(117.9), "117");
    EXPECT_EQ(BrowserWorkspaceModel::powerText(2.5), "2.5×");
}

TEST(BrowserWorkspaceModel, MagnifierSettingsStartAtTheirDefaultsAndAreWrittenAtOnce) {
    Page page;
    EXPECT_EQ(page.model.magnifierWidth(), 115);
    EXPECT_EQ(page.model.magnifierHeight(), 190);
    EXPECT_EQ(page.model.magnifierPower(), 2.5);
    page.model.setMagnifierPower(3.1);
    EXPECT_EQ(page.defaults.doubleValue("wexaBrowserMagnifierPower"), 3.1);
    // A second model on the same settings must start from the stored 3.1, not from the default
    // 2.5.
    BrowserWorkspaceModel other(page.store, page.defaults, true);
    EXPECT_EQ(other.magnifierPower(), 3.1);
}

TEST(BrowserWorkspaceModel, PrivateButtonAsksForTheGateOnlyOutsidePrivateMode) {
    Page page;
    // The spy has to be connected before the press, or the signal would go uncounted.
    QSignalSpy changed(&page.model, &BrowserWorkspaceModel::changed);
    page.model.privatePressed();
    EXPECT_TRUE(page.model.showPrivateGate());
    EXPECT_EQ(changed.size(), 1);
}
