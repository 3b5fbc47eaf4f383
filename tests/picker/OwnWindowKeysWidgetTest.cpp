#include "platform/fake/FakeKeyTap.h"
#include "trigger/NuboAppDelegate.h"
#include "trigger/TriggerSession.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace nubo;

// Keys typed into the picker's own window (the prompt composer, the rewrite
// editor) are the user's text there, not a trigger in another application.
TEST(OwnWindowKeys, TypingInThePickersOwnWindowStartsNoTrigger) {
    FakeKeyTap tap;
    tap.ready = {true, true, true, false, ":0"};
    TriggerSession session(tap);
    NuboAppDelegate delegate(tap, session);
    ASSERT_TRUE(tap.install());

    tap.press(FakeKeyTap::key("\\"));
    EXPECT_TRUE(session.tracking());   // another application has the keyboard
    tap.press(FakeKeyTap::key({}, KeyEvent::Key::Escape));
    EXPECT_FALSE(session.tracking());

    QWidget picker(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    tap.press(FakeKeyTap::key("\\"));
    EXPECT_FALSE(session.tracking());
}
