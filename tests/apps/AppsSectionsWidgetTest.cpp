/*
 * Follows launcher files on disk through the whole signed-in application to what two of its
 * sections show. Launchers go into the test's own folders first, signing in sets off the scan, and
 * the shortcuts it stores reach the database, where the first test waits for them before it opens
 * the page and reads its cards. The second test presses a button in the links section and follows
 * the move to the browser section and its newest tab.
 */
#include "app/SidebarModel.h"
#include "apps/desktop/DesktopAppCatalog.h"
#include "apps/desktop/DesktopAppsWorkspace.h"
#include "apps/links/AppsLinksView.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"
#include "support/XdgApplications.h"
#include "browser/WexaBrowserTabs.h"
#include "ui/ElidedLabel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

namespace nubo {
namespace {

// Reads the full text of each code label, not the elided one, so the width of a card cannot change
// the result.
QStringList cardTexts(QWidget* page) {
    QStringList texts;
    for (auto* card : page->findChildren<QPushButton*>("desktopAppCard")) {
        // Visibility is asked relative to the page, so this holds even if the page's window is not
        // on screen.
        if (!card->isVisibleTo(page)) continue;
        texts << card->accessibleName() + " " + card->findChild<ElidedLabel*>("code")->fullText();
    }
    return texts;
}

// Only ids starting with "org.test." count, which keeps other clips in the database out of the
// totals. Clips without an id are passed over before the optional is read.
QList<Clip> appShortcuts(const DB& db) {
    QList<Clip> found;
    for (const Clip& clip : db.clips())
        if (clip.appBundleIdentifier && clip.appBundleIdentifier->startsWith("org.test.")) found << clip;
    return found;
}

// The test's own applications folders replace the empty ones the application gets.
struct AppsSections : ::testing::Test, test::TestApplication, test::XdgApplications {};

TEST_F(AppsSections, SignInScansTheApplicationsAndThePageShowsTheirStoredCodes) {
    launcher(system(), "org.test.Editor.desktop", "Name=Test Editor");
    launcher(system(), "org.test.Secret.desktop", "Name=Secret Tool\nNoDisplay=true");
    launcher(user(), "org.test.Mine.desktop", "Name=Test Editor");   // a clash: the second gets "-1"
    signIn();
    ASSERT_TRUE(nubo::test::waitFor([&] { return appShortcuts(app->db()).size() == 2; }, 5000));
    EXPECT_FALSE(app->desktopApps().isScanning());
    QStringList keys;
    for (const Clip& clip : appShortcuts(app->db())) keys << clip.key + " " + *clip.appBundleIdentifier;
    // Sorted so that the order in the database does not matter. "-" comes before "." in character
    // order, so "/test-editor-1.app" precedes "/test-editor.app".
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"/test-editor-1.app org.test.Mine", "/test-editor.app org.test.Editor"}));

    app->navigation().setSection("Desktop apps");
    auto* page = this->page<DesktopAppsWorkspace>();
    ASSERT_TRUE(page);
    const QStringList cards = cardTexts(page);
    // The stored key "/test-editor.app" appears on the card with a backslash in place of its
    // slash.
    EXPECT_TRUE(cards.contains("Test Editor \\test-editor.app")) << cards.join(", ").toStdString();
    EXPECT_TRUE(cards.contains("Test Editor \\test-editor-1.app")) << cards.join(", ").toStdString();
    EXPECT_TRUE(cards.filter("Secret").isEmpty());
}

TEST_F(AppsSections, OpenInWexaShowsTheBrowserWithTheLinksTab) {
    signIn();
    app->navigation().setSection("Apps & links");
    auto* page = this->page<AppsLinksView>();
    ASSERT_TRUE(page);
    QPushButton* open = nullptr;
    for (auto* button : page->findChildren<QPushButton*>())
        if (button->text() == "Open in Nubo") open = button;
    ASSERT_TRUE(open);   // the seeded link
    open->click();
    ASSERT_TRUE(nubo::test::waitFor([&] { return app->navigation().section() == SidebarModel::browserSection; }, 2000));
    ASSERT_FALSE(app->browser().tabs().isEmpty());
    EXPECT_EQ(app->browser().tabs().last().url, WexaAppLinks::seedAddress);
    // The address must be in the last tab and that tab must be the selected one, so opening a tab
    // behind the current one would fail here.
    EXPECT_EQ(app->browser().selectedID(), app->browser().tabs().last().id);
}

}  // namespace
}  // namespace nubo
