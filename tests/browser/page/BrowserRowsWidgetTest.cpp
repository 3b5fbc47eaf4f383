#include "browser/WebViewHandle.h"
#include "browser/WexaBrowserTabs.h"
#include "browser/page/BrowserAddressBar.h"
#include "browser/page/BrowserTabStrip.h"
#include "browser/page/BrowserWorkspaceModel.h"
#include "core/Defaults.h"
#include "support/MnemonicText.h"
#include "ui/AccessibleControls.h"
#include "ui/IsolatedText.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

struct RecordingView : WebViewHandle {
    QStringList calls;
    void back() override { calls << "back"; }
    void forward() override { calls << "forward"; }
    void reload() override { calls << "reload"; }
    QImage snapshot() override { return {}; }
};

struct Rows {
    explicit Rows(bool compact = false) : model(store, defaults, compact) {}
    Defaults defaults;
    WexaBrowserTabs store{defaults};
    BrowserWorkspaceModel model;
    int hidden = 0;

    QString add(const QString& url, const QString& title) {
        store.newTab(url);
        store.update(store.selectedID(), title, url);
        return store.selectedID();
    }
};

// Whether a rebuild took the cell that holds the widget off the strip.
bool retired(const QWidget* widget) {
    const QWidget* holder = widget->parentWidget();
    return holder && !holder->isWindow() && holder->objectName() != "browserTabRow" && holder->isHidden();
}

template <typename T>
T* named(QWidget* root, const QString& name) {
    for (auto* widget : root->findChildren<T*>())
        if (widget->accessibleName() == name && !retired(widget)) return widget;
    return nullptr;
}

// The strip's items in their row's order: group headers as "[name]", tabs by title.
QStringList stripItems(BrowserTabStrip& strip) {
    QStringList items;
    QLayout* row = strip.widget()->layout();
    for (int i = 0; i < row->count(); ++i) {
        QWidget* item = row->itemAt(i)->widget();
        if (!item) continue;
        for (auto* button : item->findChildren<QToolButton*>()) {
            if (button->objectName() == "browserGroupHeader") items << "[" + button->accessibleName() + "]";
            if (button->objectName() == "browserTabTitle") items << button->accessibleName();
        }
    }
    return items;
}

// Whether all of `widget` shows through the strip's viewport.
bool wholeInView(const QScrollArea& strip, const QWidget* widget) {
    return strip.viewport()->rect().contains(QRect(widget->mapTo(strip.viewport(), QPoint()), widget->size()));
}

QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    for (auto* action : menu->actions())
        if (!action->isSeparator() && !action->text().isEmpty()) texts << action->text();
    return texts;
}

}  // namespace

TEST(BrowserTabStrip, RunsFollowTheirFirstTabAndCollapseHidesTheirCells) {
    Rows rows;
    const QString a = rows.add("https://a.test/", "A");
    rows.add("https://b.test/", "B");
    const QString c = rows.add("https://c.test/", "C");
    rows.store.assignGroup(a, QString("Work"));
    rows.store.assignGroup(c, QString("Work"));
    BrowserTabStrip strip(rows.model);
    EXPECT_EQ(stripItems(strip), (QStringList{"Home", "B", "[Work]", "A", "C"}));

    named<QToolButton>(strip.widget(), "Work")->click();
    EXPECT_EQ(stripItems(strip), (QStringList{"Home", "B", "[Work]"}));
    EXPECT_TRUE(named<QToolButton>(strip.widget(), "Work")->property("collapsed").toBool());

    // Only the start-page tab has no close button.
    const auto closes = strip.widget()->findChildren<QToolButton*>("browserTabClose");
    EXPECT_EQ(std::count_if(closes.cbegin(), closes.cend(), [](auto* close) { return !retired(close); }), 1);
    named<QToolButton>(strip.widget(), "New tab")->click();
    EXPECT_EQ(rows.store.tabs().size(), 5);
    EXPECT_EQ(rows.store.current()->url, WexaBrowserTabs::homeURL);
}

TEST(BrowserTabStrip, TabMenuOffersGroupsAndLongTitlesAreCut) {
    for (const bool compact : {false, true}) {
        Rows rows(compact);
        const QString a = rows.add("https://a.test/", QString(60, 'W'));
        BrowserTabStrip strip(rows.model);
        auto* title = named<QToolButton>(strip.widget(), QString(60, 'W'));
        ASSERT_TRUE(title);
        const int limit = compact ? BrowserTabStrip::compactTitleWidth : BrowserTabStrip::titleWidth;
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), limit) << compact;
        EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << compact;

        // Menu of a tab without a group: an empty "Add to group", then "New group…".
        QMenu tabMenu;
        QMenu* menu = &tabMenu;
        strip.fillTabMenu(menu, a);
        EXPECT_EQ(menuTexts(menu), (QStringList{"Add to group", "New group…"}));
        EXPECT_TRUE(menu->actions()[0]->menu()->actions().isEmpty());
        menu->actions().last()->trigger();
        EXPECT_TRUE(rows.model.createTabGroup());
        EXPECT_EQ(rows.model.groupTargetTab(), a);
    }
}

TEST(BrowserTabStrip, ARebuildRemakesOnlyTheCellsWhoseLookChanged) {
    Rows rows;
    const QString a = rows.add("https://a.test/", "A");
    const QString b = rows.add("https://b.test/", "B");
    rows.add("https://c.test/", "C");
    BrowserTabStrip strip(rows.model);
    QToolButton* before[] = {named<QToolButton>(strip.widget(), "A"), named<QToolButton>(strip.widget(), "B"),
                             named<QToolButton>(strip.widget(), "C")};
    rows.store.select(a);   // A becomes selected, C stops being so
    EXPECT_NE(named<QToolButton>(strip.widget(), "A"), before[0]);
    EXPECT_EQ(named<QToolButton>(strip.widget(), "B"), before[1]);
    EXPECT_NE(named<QToolButton>(strip.widget(), "C"), before[2]);
    EXPECT_TRUE(named<QToolButton>(strip.widget(), "A")->parentWidget()->property("selected").toBool());
    rows.store.update(b, "B2", "https://b.test/");
    EXPECT_TRUE(named<QToolButton>(strip.widget(), "B2"));
    EXPECT_FALSE(named<QToolButton>(strip.widget(), "B"));
    EXPECT_EQ(stripItems(strip), (QStringList{"Home", "A", "B2", "C"}));
}

TEST(BrowserTabStrip, IconsKeepThePagesInkOnceTheStripIsOnScreen) {
    Rows rows;
    const QString a = rows.add("https://a.test/", "A");
    rows.store.assignGroup(a, QString("Work"));
    QWidget page;
    page.resize(600, 60);
    BrowserTabStrip strip(rows.model, &page);
    page.show();
    QApplication::processEvents();
    rows.store.select(WexaBrowserTabs::homeTabID);   // remakes the home cell on screen
    rows.store.toggleGroup("Work");                   // and the group's header

    // The most opaque pixel of each icon is drawn in the page's text colour, not a light one.
    const QColor ink = Theme::of(&page).color(Theme::Role::Text);
    for (const QString name : {"Home", "Work"}) {
        const QImage icon = named<QToolButton>(strip.widget(), name)->icon().pixmap(24).toImage();
        QColor strongest(Qt::transparent);
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (icon.pixelColor(x, y).alpha() > strongest.alpha()) strongest = icon.pixelColor(x, y);
        EXPECT_GT(strongest.alpha(), 0) << name.toStdString();
        EXPECT_EQ(strongest.rgb(), ink.rgb()) << name.toStdString();
    }
}

// A page names its tab and the user its group: their characters are shown,
// an "&" making no Alt key, and a group's direction marks turn only its name.
TEST(BrowserTabStrip, TitlesAndGroupsAreTheirCharacters) {
    Rows rows;
    const QString page = rows.add("https://a.test/", "R&D Notes");
    rows.store.assignGroup(page, QString("Q&A \u202Eon"));
    BrowserTabStrip strip(rows.model);
    auto* title = named<QToolButton>(strip.widget(), "R&D Notes");
    ASSERT_TRUE(title);
    EXPECT_TRUE(showsLiterally(title->text(), "R&D Notes")) << title->text().toStdString();
    // Heard set apart as well, so the override turns nothing a screen reader reads after it.
    auto* header = named<QToolButton>(strip.widget(), QString("\u2068Q&A \u202Eon\u2069"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(showsLiterally(header->text(), QString::fromUtf8("● ") + isolatedText("Q&A \u202Eon")))
        << header->text().toStdString();
}

TEST(BrowserTabStrip, GroupHeaderMenuRenamesOrUngroups) {
    Rows rows;
    const QString a = rows.add("https://a.test/", "A");
    const QString b = rows.add("https://b.test/", "B");
    rows.store.assignGroup(a, QString("Work"));
    rows.store.assignGroup(b, QString("Work"));
    BrowserTabStrip strip(rows.model);
    auto* header = named<QToolButton>(strip.widget(), "Work");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->contextMenuPolicy(), Qt::CustomContextMenu);

    QMenu menu;
    strip.fillGroupMenu(&menu, "Work");
    EXPECT_EQ(menuTexts(&menu), (QStringList{"Rename group", "Ungroup tabs"}));
    menu.actions()[0]->trigger();
    EXPECT_TRUE(rows.model.createTabGroup());
    EXPECT_EQ(rows.model.groupBeingRenamed(), "Work");
    EXPECT_EQ(rows.model.newTabGroupName(), "Work");
    rows.model.cancelGroupAlert();

    menu.actions()[1]->trigger();
    EXPECT_TRUE(rows.model.groupOf(a).isEmpty());
    EXPECT_TRUE(rows.model.groupOf(b).isEmpty());
    EXPECT_EQ(stripItems(strip), (QStringList{"Home", "A", "B"}));
}

TEST(BrowserTabStrip, AFullStripKeepsTheSelectedTabAndAfterAddingTheNewTabButtonInView) {
    Rows rows;
    BrowserTabStrip strip(rows.model);
    strip.resize(520, strip.height());
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    const auto cellOf = [&](const QString& title) {
        // Layout requests and the scroll range settle first, as between a person's clicks.
        for (int round = 0; round < 3; ++round) QApplication::processEvents();
        return named<QToolButton>(strip.widget(), title)->parentWidget();
    };
    QWidget* add = named<QToolButton>(strip.widget(), "New tab");
    for (int i = 1; i <= 8; ++i) {
        const QString title = "Page " + QString::number(i);
        rows.add("https://p" + QString::number(i) + ".test/", title);
        EXPECT_TRUE(wholeInView(strip, cellOf(title))) << i;
        EXPECT_TRUE(wholeInView(strip, add)) << i;
    }
    ASSERT_GT(strip.horizontalScrollBar()->maximum(), 0);
    const QString fourth = rows.store.tabs()[4].id;
    rows.store.select(WexaBrowserTabs::homeTabID);
    EXPECT_TRUE(wholeInView(strip, cellOf("Home")));
    rows.store.select(fourth);
    EXPECT_TRUE(wholeInView(strip, cellOf("Page 4")));

    // A tab added while the page was away shows when it comes back; a narrower
    // strip keeps the selected tab.
    strip.hide();
    rows.add("https://p9.test/", "Page 9");
    strip.show();
    EXPECT_TRUE(wholeInView(strip, cellOf("Page 9")));
    EXPECT_TRUE(wholeInView(strip, add));
    rows.store.select(fourth);
    strip.resize(260, strip.height());
    EXPECT_TRUE(wholeInView(strip, cellOf("Page 4")));
}

TEST(BrowserAddressBar, ControlsActOnTheSelectedTabsViewAndTheStore) {
    Rows rows;
    const QString a = rows.add("https://a.test/", "A");
    RecordingView view;
    rows.store.registerWebView(a, &view);
    BrowserAddressBar bar(rows.model, [&rows] { ++rows.hidden; });
    for (const char* name : {"Back", "Forward", "Reload page"}) named<QToolButton>(&bar, name)->click();
    EXPECT_EQ(view.calls, (QStringList{"back", "forward", "reload"}));
    rows.store.unregisterWebView(a, &view);
    named<QToolButton>(&bar, "Back")->click();   // no view: nothing happens

    QLineEdit* field = bar.addressField();
    EXPECT_EQ(field->placeholderText(), "Search or enter a website");
    field->selectAll();
    QTest::keyClicks(field, "b.test/page");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(rows.store.current()->url, "https://b.test/page");

    for (int i = 0; i < 3; ++i) named<QToolButton>(&bar, "Zoom in page")->click();
    EXPECT_EQ(named<QToolButton>(&bar, "Reset page zoom to 100%")->text(), "115%");
    named<QToolButton>(&bar, "Reset page zoom to 100%")->click();
    EXPECT_EQ(named<QToolButton>(&bar, "Reset page zoom to 100%")->text(), "100%");

    named<QToolButton>(&bar, "Save this link with a name, tags, and collection")->click();
    EXPECT_TRUE(rows.model.showBookmarkEditor());
    named<QToolButton>(&bar, "Show movable magnifier lens")->click();
    EXPECT_TRUE(rows.model.magnifierEnabled());
    EXPECT_TRUE(named<QToolButton>(&bar, "Hide movable magnifier lens"));

    named<QToolButton>(&bar, "Incognito · temporary, unsaved browsing")->click();
    EXPECT_TRUE(rows.store.isIncognito());
    EXPECT_TRUE(named<QToolButton>(&bar, "Exit incognito"));
    named<QToolButton>(&bar, "Private · passcode-protected saved links and tabs")->click();
    EXPECT_TRUE(rows.model.showPrivateGate());
    // The hide button belongs to the side panel only.
    EXPECT_FALSE(named<QToolButton>(&bar, "Hide browser panel"));
}

TEST(BrowserAddressBar, CompactFormHidesThePanelAndSplitViewPicksTheSecondTab) {
    Rows rows(true);
    const QString a = rows.add("https://a.test/", "A");
    BrowserAddressBar bar(rows.model, [&rows] { ++rows.hidden; });
    named<QToolButton>(&bar, "Hide browser panel")->click();
    EXPECT_EQ(rows.hidden, 1);
    auto* picker = named<QComboBox>(&bar, "Second tab");
    EXPECT_TRUE(picker->isHidden());
    rows.store.select(a);
    rows.model.toggleSplit();
    EXPECT_FALSE(picker->isHidden());
    EXPECT_EQ(picker->count(), 1);
    EXPECT_EQ(picker->itemData(0).toString(), WexaBrowserTabs::homeTabID);
}

// Split view as the person left it: the start tab took a page, a second tab
// another, and split view put them side by side. A restart builds the store,
// the page's model and the bar anew from the same settings: the browser starts
// on the start page, so the stored second pane (the start tab) is the selected
// tab and one pane shows; the picker names what is shown, no tab, until one
// is chosen.
TEST(BrowserAddressBar, AfterARestartThePickerNamesTheSecondPaneThatShows) {
    const QString home = WexaBrowserTabs::homeTabID;
    Defaults defaults;
    QString b;
    {
        WexaBrowserTabs store(defaults);
        store.open("https://a.test/a.html");
        store.update(home, "Page A", "https://a.test/a.html");
        store.newTab("https://a.test/b.html");
        b = store.selectedID();
        store.update(b, "Page B", "https://a.test/b.html");
        BrowserWorkspaceModel model(store, defaults, false);
        model.toggleSplit();
        ASSERT_EQ(store.secondaryID(), home);
    }
    WexaBrowserTabs store(defaults);
    BrowserWorkspaceModel model(store, defaults, false);
    BrowserAddressBar bar(model, {});
    EXPECT_EQ(store.selectedID(), home);
    EXPECT_FALSE(model.webArea().split);
    auto* picker = named<QComboBox>(&bar, "Second tab");
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->isHidden());
    EXPECT_EQ(picker->currentIndex(), -1) << picker->currentText().toStdString();

    // Choosing Page B puts it beside the start page, and the picker says so.
    const int pageB = picker->findData(b);
    ASSERT_GE(pageB, 0);
    picker->setCurrentIndex(pageB);
    emit picker->activated(pageB);
    const auto area = model.webArea();
    ASSERT_TRUE(area.split);
    EXPECT_EQ(area.left->id, home);
    EXPECT_EQ(area.right->title, "Page B");
    EXPECT_EQ(picker->currentText(), "Page B");

    // The second pane's tab selected in the strip leaves one pane: the picker
    // names no tab then, and the pane's tab again once another is selected.
    store.select(b);
    EXPECT_FALSE(model.webArea().split);
    EXPECT_EQ(picker->currentIndex(), -1);
    store.select(home);
    EXPECT_EQ(picker->currentText(), "Page B");
}

TEST(BrowserAddressBar, MenusListCollectionsAndSearchableBookmarks) {
    installAccessibleControls();   // as the application does at start, before any window
    Rows rows;
    rows.add("https://a.test/", "A");
    rows.store.saveCurrent("Alpha", "https://a.test/", {"x"}, "", "Work");
    rows.store.saveCurrent("Beta", "https://b.test/", {}, "", "work");
    BrowserAddressBar bar(rows.model, {});
    EXPECT_TRUE(named<QToolButton>(&bar, "Bookmarks · 3"));

    QMenu* collections = bar.collectionsMenu();
    emit collections->aboutToShow();
    EXPECT_EQ(menuTexts(collections), (QStringList{"All collections", "Favorites", "Work", "New collection…"}));
    QMenu* work = collections->actions()[3]->menu();
    EXPECT_EQ(menuTexts(work), (QStringList{"Alpha", "Beta", "Show collection · 2 links"}));
    work->actions().last()->trigger();
    EXPECT_EQ(rows.model.collectionFilter(), "Work");
    EXPECT_TRUE(named<QToolButton>(&bar, "Bookmarks · 1"));

    rows.model.setCollectionFilter(BrowserWorkspaceModel::allCollections);
    QMenu* bookmarks = bar.bookmarksMenu();
    emit bookmarks->aboutToShow();
    const QString home = rows.store.saved()[0].title;
    EXPECT_EQ(menuTexts(bookmarks), (QStringList{home, "Alpha", "Beta", "Remove Alpha", "Remove Beta"}));
    auto* search = named<QLineEdit>(bookmarks, "Search saved links");
    ASSERT_TRUE(search);
    // A screen reader going through the menu's entries meets the field as a named text field.
    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(bookmarks)->child(0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->role(), QAccessible::EditableText);
    EXPECT_EQ(entry->text(QAccessible::Name), "Search saved links");
    QTest::keyClicks(search, "bet");
    EXPECT_EQ(menuTexts(bookmarks), (QStringList{"Beta", "Remove Beta"}));
    bookmarks->actions().last()->trigger();
    EXPECT_EQ(rows.store.saved().size(), 2);
}
