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

TEST(SingleInstanceE2E, ASecondStartBringsTheRunningWindowForwardAndLeaves) {
    NuboApp first;
    ASSERT_TRUE(first.start());
    DesktopTarget other(QStringLiteral("Another application"));
    ASSERT_TRUE(other.start());
    ASSERT_EQ(focusedWindow(), other.windowId());

    EXPECT_EQ(NuboApp::startAgain(), 0);
    EXPECT_TRUE(first.isRunning());
    EXPECT_TRUE(waitUntil([&] { return focusedWindow() == first.window(); }, 5000))
        << "focused: " << focusedWindow() << ", nubo: " << first.window();
}

TEST(SingleInstanceE2E, AnotherSpellingOfTheDisplayStillHandsOver) {
    NuboApp first;
    ASSERT_TRUE(first.start());
    const QString display = qEnvironmentVariable("DISPLAY");
    for (const QString& spelling : {QStringLiteral("unix") + display, display + QStringLiteral(".0")}) {
        EXPECT_EQ(NuboApp::startAgain(spelling), 0) << spelling.toStdString();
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
    EXPECT_EQ(NuboApp::startAgain(), 0);
    EXPECT_TRUE(next.isRunning());
}
