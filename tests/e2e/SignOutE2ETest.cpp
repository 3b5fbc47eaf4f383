// Signing out with the real application: the next person finds an empty form
// and nothing of the account that left.
#include "core/ProfileActivation.h"
#include "support/AccessibleTree.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

TEST(SignOutE2E, TheNextAccountStartsFromAnEmptyFormAndSeesNothingOfTheFirst) {
    const QString secret = QStringLiteral("Only Ann may paste this.");
    ASSERT_TRUE(NuboApp::seedShortcuts("ann", {Clip{.key = "/annonly", .name = "Ann's", .text = secret}}));
    AccessibleTree::enableForChildren();
    AccessibleTree tree;
    ASSERT_TRUE(tree.connected());
    NuboApp app;
    ASSERT_TRUE(app.startSignedIn("ann", QSize(1400, 860)));

    // Settings, then "Sign out", each clicked once it is on screen.
    ASSERT_TRUE(waitUntil([&] { return tree.clickShown(QStringLiteral("Settings")); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return tree.clickShown(QStringLiteral("Sign out")); }, 10000));
    ASSERT_TRUE(waitUntil([] { return !NuboApp::signedInOnDisk(); }, 5000));

    // Typed into a form that still held Ann's name, this would make "annbob".
    ASSERT_TRUE(app.registerAccount("bob", "battery staple"));
    ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("bob")));
    QFile bobs(NuboApp::profileClipsFile(wexaProfileSlug("bob")));
    ASSERT_TRUE(bobs.open(QIODevice::ReadOnly));
    EXPECT_FALSE(bobs.readAll().contains("annonly"));

    // Ann's code means nothing for Bob.
    DesktopTarget target{QStringLiteral("Sign-out target")};
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(target.focus() && NuboApp::type("\\annonly "));
    EXPECT_TRUE(target.waitForText("\\annonly ", 8000)) << target.text().toStdString();
    QTest::qWait(nubo::test::scaledMs(800));
    EXPECT_EQ(target.text(), "\\annonly ");
}
