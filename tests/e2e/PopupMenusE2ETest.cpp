// Popup menus of the real application read through the accessibility bus: a
// screen reader walking the tree meets an open menu and its entries, and the
// menu leaves the tree once it closes.
#include "support/AccessibleTree.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"
#include "support/PickerWindow.h"

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

TEST(PopupMenusE2E, ThePickersQuickAddMenuIsInTheTreeWhileOpen) {
    AccessibleTree::enableForChildren();
    AccessibleTree tree;
    ASSERT_TRUE(tree.connected());
    NuboApp app;
    ASSERT_TRUE(app.startSignedIn("ann", QSize(1200, 800)));
    DesktopTarget target{QStringLiteral("Menu target")};
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(target.focus());

    ASSERT_TRUE(NuboApp::type("\\"));
    ASSERT_TRUE(PickerWindow::waitShown());
    const QString entry = QStringLiteral("Paste many");
    EXPECT_FALSE(tree.find(entry, QStringLiteral("menu item")).has_value()) << "a closed menu is not listed";

    ASSERT_TRUE(waitUntil([&] { return tree.clickShown(QStringLiteral("Create a shortcut or import many"), QString()); },
                          8000));
    EXPECT_TRUE(tree.waitFor(entry, QStringLiteral("menu item"))) << "the open menu is missing from the tree";

    ASSERT_TRUE(NuboApp::key("Escape"));
    EXPECT_TRUE(waitUntil([&] { return !tree.find(entry, QStringLiteral("menu item")).has_value(); }, 8000));
}
