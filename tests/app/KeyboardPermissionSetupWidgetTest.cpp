/*
 * Clicks through the keyboard permission sheet over a fake key tap and checks which requests it
 * offers, what it says, and whether it closes. Each test first sets what the fake reports about
 * the desktop, then builds the sheet, then clicks a button found by its object name. The click's
 * effect is read in two places: the sheet's result, visibility and status text, and the fake's
 * record of installs. The tap, session, delegate and sheet belong to the fixture, so each test
 * starts with fresh ones.
 */
#include "app/KeyboardPermissionSetupView.h"
#include "platform/fake/FakeKeyTap.h"
#include "trigger/NuboAppDelegate.h"
#include "trigger/TriggerSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace nubo;

namespace {

KeyboardReadiness everythingReady() {
    // The omitted waylandWithoutX takes its default.
    return {.displayReachable = true, .recordAvailable = true, .xtestAvailable = true, .displayName = ":7"};
}

class PermissionSheet : public ::testing::Test {
protected:
    QPushButton* button(const char* name) { return sheet->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QLabel* label(const char* name) { return sheet->findChild<QLabel*>(QString::fromLatin1(name)); }
    // Asks whether the button would show whenever the sheet does, so the answer doesn't hang on
    // the sheet itself being on screen. The name must exist: findChild gives null for an unknown
    // one, and it is dereferenced here.
    bool requestShown(const char* name) { return button(name)->isVisibleTo(sheet.get()); }
    // Set tap.ready before calling this, since the sheet's rows are drawn from it as the sheet
    // shows.
    void open() {
        sheet = std::make_unique<KeyboardPermissionSetupView>(*delegate);
        sheet->show();
    }

    FakeKeyTap tap;
    TriggerSession session{tap};
    std::unique_ptr<NuboAppDelegate> delegate = std::make_unique<NuboAppDelegate>(tap, session);
    // Declared last so that it is destroyed first, before the delegate it was built on; the
    // delegate in turn goes before the session and the tap.
    std::unique_ptr<KeyboardPermissionSetupView> sheet;
};

TEST_F(PermissionSheet, NothingReadyOffersTheFirstRequestOnlyAndSaysWhatIsMissing) {
    // Only RECORD is missing, yet that is enough to keep the first request on offer and the second
    // one shown but disabled.
    tap.ready = {.displayReachable = true, .recordAvailable = false, .xtestAvailable = true, .waylandWithoutX = false, .displayName = {}};
    open();
    EXPECT_TRUE(requestShown("accessibilityRequest"));
    EXPECT_TRUE(button("accessibilityRequest")->isEnabled());
    EXPECT_TRUE(requestShown("inputMonitoringRequest"));
    EXPECT_FALSE(button("inputMonitoringRequest")->isEnabled());
    EXPECT_TRUE(label("readinessLabel")->text().contains("XTEST extension lets Nubo send keys"));
    EXPECT_TRUE(label("readinessLabel")->text().contains("does not offer the RECORD extension"));
    EXPECT_FALSE(label("statusLabel")->isVisibleTo(sheet.get()));
}

TEST_F(PermissionSheet, ReadyDesktopWithoutListenerOffersTheSecondRequestWhichInstallsIt) {
    tap.ready = everythingReady();
    open();
    EXPECT_FALSE(requestShown("accessibilityRequest"));
    ASSERT_TRUE(requestShown("inputMonitoringRequest"));
    // Asserted, not just expected: a disabled button ignores the click, and the install check
    // below would then fail for a misleading reason.
    ASSERT_TRUE(button("inputMonitoringRequest")->isEnabled());
    QTest::mouseClick(button("inputMonitoringRequest"), Qt::LeftButton);
    EXPECT_TRUE(tap.isInstalled());
    // Requesting does not redraw the rows; showing or checking does.
    EXPECT_TRUE(requestShown("inputMonitoringRequest"));
}

TEST_F(PermissionSheet, CheckClosesOnceTheListenerRuns) {
    tap.ready = everythingReady();
    open();
    // No request was clicked before this: the check installs the listener by itself when the
    // desktop is ready.
    QTest::mouseClick(button("checkButton"), Qt::LeftButton);
    EXPECT_TRUE(tap.isInstalled());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->statusMessage(), "Both permissions are ready. Slash shortcuts should now work across apps.");
}

TEST_F(PermissionSheet, CheckWithoutWhatTheDesktopMustOfferStaysOpenAndKeepsLooking) {
    tap.ready = {.displayReachable = false, .waylandWithoutX = true, .displayName = {}};
    open();
    QTest::mouseClick(button("checkButton"), Qt::LeftButton);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(label("statusLabel")->isVisibleTo(sheet.get()));
    EXPECT_TRUE(sheet->statusMessage().contains("Wayland session without an X server"));
    // The desktop is judged first, so with no reachable display an install isn't even tried.
    EXPECT_EQ(tap.installCalls, 0);
    // The delegate now polls for the desktop to become ready.
    ASSERT_NE(delegate->permissionTimer(), nullptr);
    EXPECT_TRUE(delegate->permissionTimer()->isActive());
}

TEST_F(PermissionSheet, CheckWhenTheListenerCannotStartStaysOpen) {
    tap.ready = everythingReady();
    // The desktop is ready here, so the check gets past that test and fails at the install, which
    // gives a different message.
    tap.installSucceeds = false;
    open();
    QTest::mouseClick(button("checkButton"), Qt::LeftButton);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->statusMessage().startsWith("Nubo could not start listening"));
}

// "Show Nubo in the file manager" opened nothing on a desktop without a file
// manager, and said nothing: the sheet says so, and where Nubo is.
TEST_F(PermissionSheet, ShowingNuboSaysSoWhenNoFileManagerOpens) {
    tap.ready = everythingReady();
    for (const bool opens : {true, false}) {
        int asked = 0;
        // Built here because open() passes no callback. The callback holds a reference to this
        // pass's counter, so it may run only within the pass; the next pass replaces the sheet.
        sheet = std::make_unique<KeyboardPermissionSetupView>(*delegate, [&asked, opens] {
            ++asked;
            return opens;
        });
        sheet->show();
        QTest::mouseClick(sheet->findChild<QPushButton*>("revealButton"), Qt::LeftButton);
        EXPECT_EQ(asked, 1) << opens;
        // The label shows only on failure: hidden when opens is true, shown when it is false.
        EXPECT_EQ(label("statusLabel")->isVisibleTo(sheet.get()), !opens) << opens;
        if (!opens)
            EXPECT_EQ(label("statusLabel")->text(),
                      "No file manager opened. Nubo is in the folder " + QCoreApplication::applicationDirPath() + ".");
    }
}

TEST_F(PermissionSheet, NotNowClosesWithoutChecking) {
    tap.ready = everythingReady();
    open();
    QTest::mouseClick(button("notNowButton"), Qt::LeftButton);
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    // With this same ready desktop the check button would have installed the listener, so zero
    // calls shows that closing skips the check.
    EXPECT_EQ(tap.installCalls, 0);
}

}  // namespace
