#include "platform/fake/FakeKeyTap.h"
#include "trigger/NuboAppDelegate.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace nubo;

// Keys typed into the picker's own window (the prompt composer, the rewrite
// editor) are the user's text there, not a trigger in another application.
TEST(OwnWindowKeys, TypingInThePickersOwnWindowStartsNoTrigger) {
    FakeKeyTap tap;
    tap.ready = {true, true, true, false, ":0"};
    NuboAppDelegate delegate(tap);
    ASSERT_TRUE(tap.install());

    tap.press(FakeKeyTap::key("\\"));
    EXPECT_TRUE(delegate.triggerTracking);   // another application has the keyboard
    tap.press(FakeKeyTap::key({}, KeyEvent::Key::Escape));
    EXPECT_FALSE(delegate.triggerTracking);

    QWidget picker(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    tap.press(FakeKeyTap::key("\\"));
    EXPECT_FALSE(delegate.triggerTracking);
}
