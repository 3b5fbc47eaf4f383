/*
 * The delegate's installation logic runs against a tap whose trust and success each test sets by
 * hand. Timers are fired directly by tick, so polling and retrying are checked without waiting.
 * Install attempts are counted on the tap and failure reports on the recorder, which shows that
 * several attempts can share one report.
 */
#include "trigger/NuboAppDelegate.h"

#include "core/NotificationCenter.h"
#include "platform/KeyTap.h"
#include "trigger/TriggerSession.h"
#include "trigger/support/NotificationRecorder.h"

#include <gtest/gtest.h>

namespace nubo {
namespace {

// An observer whose trust and creation the test decides, and which can lose
// its installation (unlike the shared fake) to start a new failure streak.
class ScriptedTap : public KeyTap {
public:
    bool trusted = false;
    bool installSucceeds = true;
    bool installed = false;
    // Counts attempts, including failed ones.
    int installCalls = 0;

    KeyboardReadiness readiness() const override {
        KeyboardReadiness r;
        // One switch drives all three capabilities, so partly available access is not modelled
        // here.
        r.displayReachable = r.recordAvailable = r.xtestAvailable = trusted;
        return r;
    }
    bool install() override {
        ++installCalls;
        // A failed attempt also clears an earlier installation.
        installed = installSucceeds;
        return installed;
    }
    bool isInstalled() const override { return installed; }
    void setGrabsActive(bool active) override { grabs = active; }
    bool grabsActive() const override { return grabs; }
    bool grabs = false;
};

class NuboAppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override { recorder.discard(); }

    // Fires the delegate's timer as its interval would.
    void tick() {
        // The accessor returns a const timer, hence the cast below. The signal is invoked by name
        // because QTimer keeps timeout private to itself, and the direct connection runs the
        // delegate's handler before tick returns.
        auto* timer = delegate.permissionTimer();
        ASSERT_NE(timer, nullptr);
        QMetaObject::invokeMethod(const_cast<QTimer*>(timer), "timeout", Qt::DirectConnection);
    }
    // The interval of the running timer, 0 when none runs.
    int timerInterval() const {
        const QTimer* t = delegate.permissionTimer();
        return t && t->isActive() ? t->interval() : 0;
    }
    // Taking empties the record, so each call counts only the reports since the previous one.
    int failuresPosted() { return recorder.take().count(notifications::wexaTapFailed); }

    ScriptedTap tap;
    TriggerSession session{tap};
    // Declared after the tap and the session it refers to, so it is destroyed before them.
    NuboAppDelegate delegate{tap, session};
    NotificationRecorder recorder;
};

// An untrusted launch neither tries to install nor starts polling; only an explicit permission
// request does that.
TEST_F(NuboAppDelegateTest, LaunchInstallsTheObserverOnlyWhenTrusted) {
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(tap.installCalls, 0);
    EXPECT_EQ(delegate.permissionTimer(), nullptr);

    tap.trusted = true;
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(delegate.hasTap());
    EXPECT_EQ(delegate.permissionTimer(), nullptr);
    EXPECT_EQ(failuresPosted(), 0);
}

TEST_F(NuboAppDelegateTest, PermissionRequestInstallsAtOnceWhenTrustedAndOnlyOnce) {
    tap.trusted = true;
    delegate.requestSlashPermission();
    delegate.requestSlashPermission();
    EXPECT_TRUE(delegate.hasTap());
    EXPECT_EQ(tap.installCalls, 1);
    EXPECT_EQ(delegate.permissionTimer(), nullptr);
}

TEST_F(NuboAppDelegateTest, PermissionRequestPollsTrustEverySecondThenInstalls) {
    delegate.requestSlashPermission();
    EXPECT_EQ(timerInterval(), NuboAppDelegate::trustPollMs);
    EXPECT_EQ(NuboAppDelegate::trustPollMs, 1000);
    // Still untrusted, so this tick must leave the timer in place for the next one.
    tick();
    EXPECT_EQ(tap.installCalls, 0);

    tap.trusted = true;
    tick();
    EXPECT_TRUE(delegate.hasTap());
    EXPECT_EQ(delegate.permissionTimer(), nullptr);
}

TEST_F(NuboAppDelegateTest, FailedCreationReportsOncePerStreakAndRetriesEveryTwoSeconds) {
    tap.trusted = true;
    tap.installSucceeds = false;
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(timerInterval(), NuboAppDelegate::tapRetryMs);
    EXPECT_EQ(NuboAppDelegate::tapRetryMs, 2000);
    const QTimer* firstTimer = delegate.permissionTimer();
    tick();
    tick();
    // One attempt at launch and one for each of the two ticks.
    EXPECT_EQ(tap.installCalls, 3);
    EXPECT_EQ(delegate.permissionTimer(), firstTimer);  // one timer, not one per failure
    EXPECT_EQ(failuresPosted(), 1);

    tap.installSucceeds = true;
    tick();
    EXPECT_TRUE(delegate.hasTap());
    EXPECT_EQ(delegate.permissionTimer(), nullptr);
    // Success clears the flag, which is what allows the next streak to be reported.
    EXPECT_FALSE(delegate.tapFailureReported());

    // A later failure streak is reported again.
    tap.installed = false;
    // Two failing attempts follow, and together they must add just one report.
    tap.installSucceeds = false;
    delegate.installSlashTap();
    delegate.installSlashTap();
    EXPECT_EQ(failuresPosted(), 1);
}

TEST_F(NuboAppDelegateTest, RetryStopsWithoutInstallingWhenTheObserverAlreadyExists) {
    tap.installSucceeds = false;
    // Trust is still false here: calling this directly attempts the installation without asking
    // for it.
    delegate.installSlashTap();
    ASSERT_NE(delegate.permissionTimer(), nullptr);
    // The observer appears by another way while the retry is pending, so the tick has to check
    // before it installs.
    tap.installed = true;
    tick();
    EXPECT_EQ(tap.installCalls, 1);
    EXPECT_EQ(delegate.permissionTimer(), nullptr);
    recorder.discard();
}

}  // namespace
}  // namespace nubo
