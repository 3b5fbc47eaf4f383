// Signing out with the real application: the next person finds an empty form
// and nothing of the account that left.
#include "core/ProfileActivation.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// Where the pointer goes, in the window's own coordinates at its minimum size
// while no notice is shown.
struct Spot {
    int x;
    int y;
};
constexpr Spot sectionList{100, 400};     // over the sidebar's section list
constexpr Spot settingsRow{75, 516};      // "Settings", with the list scrolled to its end
constexpr Spot signOutButton{839, 350};   // "Sign out" on the Settings page

bool pointAt(quint64 window, Spot spot) {
    return xdotool({"mousemove", "--window", QString::number(window), QString::number(spot.x),
                    QString::number(spot.y)});
}

}  // namespace

TEST(SignOutE2E, TheNextAccountStartsFromAnEmptyFormAndSeesNothingOfTheFirst) {
    const QString secret = QStringLiteral("Only Ann may paste this.");
    ASSERT_TRUE(NuboApp::seedShortcuts("ann", {Clip{.key = "/annonly", .name = "Ann's", .text = secret}}));
    NuboApp app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(xdotool({"windowsize", QString::number(app.window()), "920", "660"}));
    ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
    ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
    QTest::qWait(nubo::test::scaledMs(500));
    NuboApp::key("Escape");   // the keyboard sheet, if it greets the first sign-in

    // Settings, then "Sign out".
    ASSERT_TRUE(app.focusWindow());
    ASSERT_TRUE(pointAt(app.window(), sectionList));
    for (int step = 0; step < 6; ++step) ASSERT_TRUE(xdotool({"click", "5"}));
    ASSERT_TRUE(pointAt(app.window(), settingsRow) && xdotool({"click", "1"}));
    QTest::qWait(nubo::test::scaledMs(500));
    ASSERT_TRUE(pointAt(app.window(), signOutButton) && xdotool({"click", "1"}));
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
