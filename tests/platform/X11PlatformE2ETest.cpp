/*
 * Runs the key tap, the key sender and the workspace against a live X display. xdotool plays the
 * user's keyboard and DesktopTarget is the window that receives the keys, so a test can compare
 * what the tap reported with what the window got. The tap and the sender share one ledger, by
 * which the tap tells keys the sender injected from the user's. Tests that expect reports install
 * the tap before any key is pressed, and wait for the results, since keys arrive asynchronously.
 */
#include "platform/x11/QtPasteboard.h"
#include "platform/x11/SyntheticKeyLedger.h"
#include "platform/x11/X11KeySender.h"
#include "platform/x11/X11KeyTap.h"
#include "platform/x11/X11Workspace.h"
#include "support/DesktopTarget.h"

#include <gtest/gtest.h>

#include <QMimeData>

#include <memory>

using namespace nubo;
using nubo::test::DesktopTarget;
using nubo::test::waitUntil;
using nubo::test::xdotool;
using Key = KeyEvent::Key;

namespace {

// The part of a KeyEvent that the tests compare as whole lists. Keycode and keysym are left out,
// and are checked through events where they matter.
struct SeenKey {
    QString text;
    Key key;
    bool blocked;
    bool operator==(const SeenKey&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SeenKey; a failed list comparison then prints readable keys instead of raw bytes.
void PrintTo(const SeenKey& k, std::ostream* os) {
    *os << "{\"" << k.text.toStdString() << "\", key " << int(k.key) << (k.blocked ? ", blocked}" : "}");
}

class X11PlatformE2E : public ::testing::Test {
protected:
    // Connected before a test installs the tap, so no early press is missed. Both lists grow
    // together, one entry for each reported press.
    void SetUp() override {
        QObject::connect(&tap, &KeyTap::keyPressed, &tap, [this](const KeyEvent& e) {
            events << e;
            seen.push_back({e.text, e.key, e.hasBlockingModifier()});
        });
    }

    // Returns once at least count presses are in. A surplus one does not fail here, but in the
    // comparison of seen that follows.
    bool waitForKeys(int count) { return waitUntil([&] { return int(seen.size()) >= count; }); }
    bool keys(const QString& keys) { return xdotool(QStringList{QStringLiteral("key")} + keys.split(' ')); }
    bool type(const QString& text) { return xdotool({QStringLiteral("type"), text}); }

    // Declared before the tap and the sender, because members are initialised in order and both
    // take a copy of this pointer. With separate ledgers the tap would not know the sender's keys.
    std::shared_ptr<SyntheticKeyLedger> ledger = std::make_shared<SyntheticKeyLedger>();
    X11KeyTap tap{ledger};
    X11KeySender sender{ledger};
    X11Workspace workspace;
    QList<KeyEvent> events;
    std::vector<SeenKey> seen;
};

TEST_F(X11PlatformE2E, ObserverReportsTypedKeysInOrderWithTheirIdentity) {
    const KeyboardReadiness ready = tap.readiness();
    EXPECT_TRUE(ready.trusted()) << ready.missing().join('\n').toStdString();
    ASSERT_TRUE(tap.install());
    DesktopTarget target(QStringLiteral("Nubo observer"));
    ASSERT_TRUE(target.start());

    ASSERT_TRUE(type(QStringLiteral("a\\/?B")));
    ASSERT_TRUE(keys(QStringLiteral("Return")));
    // The keys were only watched: the target got every one of them.
    ASSERT_TRUE(target.waitForText(QStringLiteral("a\\/?B\n")));
    // These follow only after the text was checked, since BackSpace, Control+A and Delete may
    // change what the target holds.
    ASSERT_TRUE(keys(QStringLiteral("BackSpace ctrl+a KP_Enter Tab Escape space Delete")));

    const std::vector<SeenKey> expected = {
        {"a", Key::Other, false},
        {"\\", Key::Backslash, false},
        {"/", Key::Slash, false},
        {"?", Key::Slash, false},   // Shift keeps the key's identity
        {"B", Key::Other, false},
        {"", Key::Return, false},
        {"", Key::BackSpace, false},
        {"", Key::Other, true},     // Control+A: a chord, not typing
        {"", Key::KeypadEnter, false},
        {"", Key::Tab, false},
        {"", Key::Escape, false},
        {" ", Key::Space, false},
        {"", Key::Delete, false},
    };
    // Shift and Control presses of their own are never reported.
    waitForKeys(int(expected.size()));
    // The result of the wait is not asserted: if a key is missing, this comparison still runs and
    // shows which one.
    EXPECT_EQ(seen, expected);
    // Guards the indexes below. events[3] is the "?", typed with Shift, and events[0] the "a".
    ASSERT_GE(events.size(), 5);
    EXPECT_TRUE(events[3].shift);
    EXPECT_EQ(events[0].keysym, quint32('a'));
}

TEST_F(X11PlatformE2E, ObserverFollowsLayoutLevelsAndAltGrNeverBlocks) {
    if (!nubo::test::runTool(QStringLiteral("setxkbmap"), {QStringLiteral("de")}))
        GTEST_SKIP() << "the German layout is not available here";
    ASSERT_TRUE(tap.install());
    DesktopTarget target(QStringLiteral("Nubo layout"));
    ASSERT_TRUE(target.start());

    // On this layout "\" is AltGr+ß and "/" is Shift+7: the characters count,
    // the keys are no "\"/"/" keys by position.
    ASSERT_TRUE(type(QStringLiteral("z\\/")));
    ASSERT_TRUE(target.waitForText(QStringLiteral("z\\/")));
    ASSERT_TRUE(waitForKeys(3));
    const std::vector<SeenKey> expected = {
        {"z", Key::Other, false},
        {"\\", Key::Other, false},
        {"/", Key::Other, false},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(X11PlatformE2E, GrabsKeepReturnEnterAndTabFromTheTargetWhileTheObserverSeesThem) {
    ASSERT_TRUE(tap.install());
    DesktopTarget target(QStringLiteral("Nubo grabs"));
    ASSERT_TRUE(target.start());

    tap.setGrabsActive(true);
    EXPECT_TRUE(tap.grabsActive());
    ASSERT_TRUE(type(QStringLiteral("x")));
    ASSERT_TRUE(keys(QStringLiteral("Return KP_Enter Tab shift+Return")));
    ASSERT_TRUE(type(QStringLiteral("y")));
    // "y" is typed last as a marker: once it shows, the four grabbed presses before it have had
    // their turn, and a Return let through would have put a line break between "x" and "y".
    ASSERT_TRUE(target.waitForText(QStringLiteral("xy")));
    // Six presses: "x", the four grabbed ones and "y". Shift+Return is reported as a plain Return,
    // as Shift is no blocking modifier.
    ASSERT_TRUE(waitForKeys(6));
    const std::vector<SeenKey> expected = {
        {"x", Key::Other, false},     {"", Key::Return, false}, {"", Key::KeypadEnter, false},
        {"", Key::Tab, false},        {"", Key::Return, false}, {"y", Key::Other, false},
    };
    EXPECT_EQ(seen, expected);

    // Released grabs: a Return re-sent at once reaches the target.
    tap.setGrabsActive(false);
    sender.returnKey();
    EXPECT_TRUE(target.waitForText(QStringLiteral("xy\n")));
}

TEST_F(X11PlatformE2E, SenderDeletesAndPastesIntoTheTargetEvenWithShiftHeld) {
    DesktopTarget target(QStringLiteral("Nubo sender"));
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(sender.isOpen());
    ASSERT_TRUE(type(QStringLiteral("hello")));
    ASSERT_TRUE(target.waitForText(QStringLiteral("hello")));

    // Two of the five letters go, "hello" becoming "hel", and the paste below appends to that:
    // "helWorld".
    sender.backspace(2);
    ASSERT_TRUE(target.waitForText(QStringLiteral("hel")));

    QtPasteboard pasteboard;
    auto* data = new QMimeData;
    data->setText(QStringLiteral("World"));
    pasteboard.write(data);
    EXPECT_EQ(pasteboard.text(), QStringLiteral("World"));
    // The user still holds Shift from typing; Control+Shift+V is no paste here.
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("shift")}));
    sender.paste(workspace.frontmostWindow());
    EXPECT_TRUE(target.waitForText(QStringLiteral("helWorld")));
}

TEST_F(X11PlatformE2E, OwnInjectedKeysAreNotReportedButTheUsersAre) {
    ASSERT_TRUE(tap.install());
    DesktopTarget target(QStringLiteral("Nubo own keys"));
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(type(QStringLiteral("abcdef")));
    ASSERT_TRUE(target.waitForText(QStringLiteral("abcdef")));
    // All six letters must be in before seen is cleared, or a late one would turn up among the
    // presses compared below.
    ASSERT_TRUE(waitForKeys(6));
    seen.clear();

    sender.backspace(3);
    sender.escape();
    sender.paste(workspace.frontmostWindow());
    // A real BackSpace right after ours is the user's and is reported; "z"
    // marks the end of the sequence.
    ASSERT_TRUE(keys(QStringLiteral("BackSpace")));
    ASSERT_TRUE(type(QStringLiteral("z")));
    // Waits for the "z" and not for two presses: an injected key reported by mistake would count
    // as one of the two and end the wait too early.
    ASSERT_TRUE(waitUntil([&] { return !seen.empty() && seen.back().text == "z"; }));
    const std::vector<SeenKey> expected = {{"", Key::BackSpace, false}, {"z", Key::Other, false}};
    EXPECT_EQ(seen, expected);
    // Every note was matched by a recorded key, none was left to expire.
    EXPECT_EQ(ledger->pending(events.last().keycode), 0);
    // Only seen was cleared, so events still holds the six letters, and their keycodes are checked
    // as well.
    for (const KeyEvent& e : events)
        EXPECT_EQ(ledger->pending(e.keycode), 0) << e.keycode;
}

TEST_F(X11PlatformE2E, WorkspaceNamesTheActiveWindowAndBringsItBack) {
    DesktopTarget first(QStringLiteral("Nubo first"));
    ASSERT_TRUE(first.start());
    const WindowRef front = workspace.frontmostWindow();
    EXPECT_EQ(front.id, first.windowId());
    EXPECT_EQ(front.pid, first.pid());
    EXPECT_EQ(front.title, QStringLiteral("Nubo first"));
    EXPECT_EQ(front.wmClass.toLower(), QStringLiteral("nubo-test-target"));
    EXPECT_FALSE(front.appName.isEmpty());
    EXPECT_TRUE(workspace.windowManagerRuns());

    DesktopTarget second(QStringLiteral("Nubo second"));
    ASSERT_TRUE(second.start());
    const WindowRef other = workspace.frontmostWindow();
    EXPECT_EQ(other.id, second.windowId());

    ASSERT_TRUE(workspace.activate(front));
    ASSERT_TRUE(waitUntil([&] { return workspace.frontmostWindow().id == first.windowId(); }));
    // The window manager may name the window active before the keyboard focus has moved. xdotool
    // types into the focused window, so the "q" has to wait for both.
    ASSERT_TRUE(waitUntil([&] { return nubo::test::focusedWindow() == first.windowId(); }));
    ASSERT_TRUE(type(QStringLiteral("q")));
    EXPECT_TRUE(first.waitForText(QStringLiteral("q")));
    EXPECT_EQ(second.text(), QString());

    // Without _NET_ACTIVE_WINDOW the keyboard focus leads to the same client.
    ASSERT_TRUE(nubo::test::runTool(QStringLiteral("xprop"),
                                    {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
    const WindowRef focused = workspace.frontmostWindow();
    EXPECT_EQ(focused.id, first.windowId());
    EXPECT_EQ(focused.title, QStringLiteral("Nubo first"));

    second.stop();
    // The window goes away some time after its program stops, so activate is tried until it
    // refuses the stale reference.
    EXPECT_TRUE(waitUntil([&] { return !workspace.activate(other); }));
}

}  // namespace
