/*
 * Drives the browser section of a signed-in app through its widgets and its tab store, then checks
 * what is left on screen. The fixture opens the section and looks its widgets up once per test.
 * One test presses buttons, found by label or tool tip, to hide and restore the controls; the
 * other changes the store and watches the start page, the tab strip and the view identity follow.
 */
#include "app/SidebarModel.h"
#include "browser/WexaBrowserTabs.h"
#include "browser/page/BrowserWorkspace.h"
#include "support/TestApplication.h"

#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::test;

namespace {

struct BrowserSectionFixture : ::testing::Test {
    TestApplication t;
    QWidget* layout = nullptr;
    BrowserWorkspace* page = nullptr;

    // The view is shown before a test asks about visibility, since isVisible() is false for the
    // children of a hidden window. `page` stays null when the layout is missing.
    BrowserSectionFixture() {
        t.signIn();
        t.app->navigation().setSection(SidebarModel::browserSection);
        t.view->resize(1200, 800);
        t.view->show();
        layout = t.view->findChild<QWidget*>("browserLayout");
        page = layout ? layout->findChild<BrowserWorkspace*>() : nullptr;
    }
    // Qt writes a literal ampersand as "&&", so the text is folded first: "Hide tabs && address
    // bar" is found as "Hide tabs & address bar". Hidden buttons match too.
    QPushButton* button(const QString& textOrTip) const {
        for (auto* push : layout->findChildren<QPushButton*>())
            if (push->text().replace("&&", "&") == textOrTip || push->toolTip() == textOrTip) return push;
        return nullptr;
    }
    // A name that finds no widget also counts as not visible.
    bool visible(const char* name) const {
        auto* widget = layout->findChild<QWidget*>(name);
        return widget && widget->isVisible();
    }
};

}  // namespace

TEST_F(BrowserSectionFixture, HideAllLeavesOnlyThePageAndRestoreBringsEverythingBack) {
    ASSERT_TRUE(layout && page);
    EXPECT_TRUE(visible("browserControlsBar"));
    EXPECT_FALSE(visible("browserRestoreButton"));
    ASSERT_TRUE(button("Crop screen") && button("Toggle full screen"));

    button("Hide tabs & address bar")->click();
    EXPECT_TRUE(visible("browserControlsBar"));
    EXPECT_FALSE(page->findChild<QWidget*>("browserTabStrip")->isVisible());
    EXPECT_EQ(page->parentWidget()->layout()->contentsMargins().top(), 0);
    ASSERT_TRUE(button("Show tabs & address bar"));

    button("Hide all browser controls")->click();
    EXPECT_FALSE(visible("browserControlsBar"));
    EXPECT_TRUE(visible("browserRestoreButton"));
    EXPECT_EQ(page->parentWidget()->layout()->contentsMargins().top(), 0);

    button("Show browser controls")->click();
    EXPECT_TRUE(visible("browserControlsBar"));
    EXPECT_FALSE(visible("browserRestoreButton"));
    // The strip was hidden by its own button before everything was hidden; one restore undoes both
    // steps.
    EXPECT_TRUE(page->findChild<QWidget*>("browserTabStrip")->isVisible());
    EXPECT_EQ(page->parentWidget()->layout()->contentsMargins().top(), 10);
    EXPECT_TRUE(button("Hide tabs & address bar"));
}

TEST_F(BrowserSectionFixture, TheWebAreaFollowsTheSelectionWithoutAWebView) {
    WexaBrowserTabs& store = t.app->browser();
    auto* area = page->findChild<QStackedWidget*>();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->currentWidget()->objectName(), "browserStartPage");

    store.saveCurrent("Docs", "https://docs.example/", {}, "", "Favorites");
    store.saveCurrent("Elsewhere", "https://other.example/", {}, "", "Work");
    QStringList shown;
    for (auto* card : area->currentWidget()->findChildren<QPushButton*>("browserFavoriteCard"))
        shown << card->accessibleName();
    EXPECT_EQ(shown, QStringList{"Docs"});

    // A tab strip click selects through the store.
    store.newTab();
    // Titles that are themselves hidden are skipped, which leaves the home tab and the new one.
    QList<QToolButton*> tabs;
    for (auto* title : page->findChildren<QToolButton*>("browserTabTitle"))
        if (title->isVisibleTo(page)) tabs << title;
    ASSERT_EQ(tabs.size(), 2);
    tabs[0]->click();
    EXPECT_EQ(store.selectedID(), WexaBrowserTabs::homeTabID);

    // The same tab ID gives another identity once incognito is toggled.
    EXPECT_EQ(page->viewIdentity("T"), "T-normal");
    store.toggleIncognito();
    EXPECT_EQ(page->viewIdentity("T"), "T-incognito");
}
