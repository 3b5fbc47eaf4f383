// One Nubo per user and display, with the real binary: a second start hands
// over to the running one, whatever the spelling of the display, also after
// an instance was killed.
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"
#include "support/TestTime.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// Starts the binary once more and returns its exit code, or -1 when it kept
// running; `display` names the same X server another way.
int startAgain(const QString& display = {}) {
    QProcess again;
    again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!display.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        again.setProcessEnvironment(environment);
    }
    again.start(NuboApp::program(), {});
    if (!again.waitForFinished(nubo::test::scaledMs(15000))) {
        stopProcess(again);
        return -1;
    }
    return again.exitStatus() == QProcess::NormalExit ? again.exitCode() : -1;
}

}  // namespace

TEST(SingleInstanceE2E, ASecondStartBringsTheRunningWindowForwardAndLeaves) {
    NuboApp first;
    ASSERT_TRUE(first.start());
    DesktopTarget other(QStringLiteral("Another application"));
    ASSERT_TRUE(other.start());
    ASSERT_EQ(focusedWindow(), other.windowId());

    EXPECT_EQ(startAgain(), 0);
    EXPECT_TRUE(first.isRunning());
    EXPECT_TRUE(waitUntil([&] { return focusedWindow() == first.window(); }, 5000))
        << "focused: " << focusedWindow() << ", nubo: " << first.window();
}

TEST(SingleInstanceE2E, AnotherSpellingOfTheDisplayStillHandsOver) {
    NuboApp first;
    ASSERT_TRUE(first.start());
    const QString display = qEnvironmentVariable("DISPLAY");
    for (const QString& spelling : {QStringLiteral("unix") + display, display + QStringLiteral(".0")}) {
        EXPECT_EQ(startAgain(spelling), 0) << spelling.toStdString();
        EXPECT_TRUE(first.isRunning());
    }
}

TEST(SingleInstanceE2E, AKilledInstanceDoesNotKeepTheNextOneFromStarting) {
    {
        NuboApp killed;
        ASSERT_TRUE(killed.start());
        killed.kill();
    }
    NuboApp next;
    ASSERT_TRUE(next.start());
    EXPECT_FALSE(waitUntil([&] { return !next.isRunning(); }, 1000)) << "the new instance left";
    EXPECT_EQ(startAgain(), 0);
    EXPECT_TRUE(next.isRunning());
}
