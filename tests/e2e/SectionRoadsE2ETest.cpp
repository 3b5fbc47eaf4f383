// From the browser to My shortcuts and back in the real application, with
// real clicks on the sidebar: the program lives on and each page shows.
#include "core/ProfileActivation.h"
#include "support/AccessibleTree.h"
#include "support/NuboApp.h"

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

TEST(SectionRoadsE2E, TheBrowserAndMyShortcutsReachEachOtherWithRealClicks) {
    // Enough shortcuts that My shortcuts scrolls under the floating buttons.
    QList<Clip> clips;
    for (int i = 0; i < 40; ++i)
        clips << Clip{.key = QStringLiteral("/note%1").arg(i), .name = QStringLiteral("Note %1").arg(i),
                      .text = QStringLiteral("A reusable phrase for the team, number %1.").arg(i)};
    ASSERT_TRUE(NuboApp::seedShortcuts("ann", clips));
    AccessibleTree::enableForChildren();
    AccessibleTree tree;
    ASSERT_TRUE(tree.connected());
    NuboApp app;
    ASSERT_TRUE(app.startSignedIn("ann", QSize(920, 660)));

    const QString button = QStringLiteral("push button");
    const auto shown = [&](const QString& name, const QString& role) {
        return waitUntil([&] { return tree.findShown(name, role).has_value(); }, 15000);
    };
    const auto press = [&](const QString& name) { return shown(name, button) && tree.clickShown(name, button); };
    // The sidebar's lower rows come into view when its list is wheeled down.
    const auto scrollSidebar = [&] {
        const auto first = tree.findShown(QStringLiteral("Dashboard"), button);
        const auto at = first ? tree.centre(*first) : std::nullopt;
        return at && xdotool({"mousemove", QString::number(at->x()), QString::number(at->y()), "click", "--repeat", "10", "5"});
    };
    const QString address = QStringLiteral("Search or enter a website");
    const QString search = QStringLiteral("Search your shortcuts");

    ASSERT_TRUE(shown(QStringLiteral("Dashboard"), button));
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(scrollSidebar()) << round;
        ASSERT_TRUE(press(QStringLiteral("Browser"))) << round;
        ASSERT_TRUE(shown(address, QStringLiteral("text"))) << round;
        ASSERT_TRUE(press(QStringLiteral("My shortcuts"))) << round;
        EXPECT_TRUE(shown(search, QStringLiteral("text"))) << round;
        // The page answers a click of its own, so its window's thread is not lost in a layout.
        ASSERT_TRUE(press(QStringLiteral("Paste many…"))) << round;
        EXPECT_TRUE(shown(QStringLiteral("Cancel"), button)) << round;
        NuboApp::key(QStringLiteral("Escape"));
        ASSERT_TRUE(app.isRunning()) << round;
    }
    EXPECT_TRUE(app.isRunning());
}
