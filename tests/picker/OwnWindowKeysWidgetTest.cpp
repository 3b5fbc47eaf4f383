#include "platform/fake/FakeKeyTap.h"
#include "platform/fake/FakePlatform.h"
#include "support/TestTime.h"
#include "trigger/NuboAppDelegate.h"
#include "trigger/TriggerSession.h"

#include <QCoreApplication>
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker, nubo::test::scaledMs(5000)));
    tap.press(FakeKeyTap::key("\\"));
    EXPECT_FALSE(session.tracking());
}

// The same holds in every window of ours: a code typed in the shortcut editor or
// a search field is the user's text there. The desktop says whose window is active.
TEST(OwnWindowKeys, TypingInAnyOfOurWindowsDrivesNoTrigger) {
    FakeKeyTap tap;
    tap.ready = {true, true, true, false, ":0"};
    TriggerSession session(tap);
    NuboAppDelegate delegate(tap, session);
    FakeWorkspace workspace;
    delegate.setOwnWindowActive(NuboAppDelegate::activeWindowIsOurs(workspace));
    ASSERT_TRUE(tap.install());
    const WindowRef editor{7, QCoreApplication::applicationPid(), "nubo", "nubo", "Edit shortcut", "Nubo"};
    const WindowRef mail{42, QCoreApplication::applicationPid() + 1, "Thunderbird", "thunderbird", "Write", "Mail"};
    const auto type = [&](const char* text) {
        for (const QChar c : QString::fromUtf8(text)) tap.press(FakeKeyTap::key(QString(c)));
    };

    workspace.front = editor;
    type("\\sig");
    tap.press(FakeKeyTap::key("\t", KeyEvent::Key::Tab));
    EXPECT_FALSE(session.tracking());
    EXPECT_TRUE(session.triggerBuffer().isEmpty());
    EXPECT_FALSE(tap.grabsActive());

    workspace.front = mail;
    type("\\s");
    EXPECT_EQ(session.triggerBuffer(), "\\s");
    // A trigger begun elsewhere does not go on in our window.
    workspace.front = editor;
    type("ig");
    EXPECT_EQ(session.triggerBuffer(), "\\s");
}
