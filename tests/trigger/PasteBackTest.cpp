/*
 * Checks which keys reach a window, after which waits and with which closing notice, when a typed
 * trigger is replaced by a paste. The fixture wires a PasteBack to a fake workspace, a key
 * recorder and a list of waits, so a test reads the outcome from keys.sent, workspace.activated,
 * delays.waits and notice. The waits have to be settled before the keys and the notice of a paste
 * are complete. These records pile up across calls, so a test that pastes twice clears what it
 * compares again.
 */
#include "platform/fake/FakePlatform.h"
#include "support/TestTime.h"
#include "trigger/PasteBack.h"
#include "trigger/support/InstantDelays.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

struct PasteBackFixture : ::testing::Test {
    FakeWorkspace workspace;
    RecordingKeySender keys;
    bool trusted = true;
    QString notice;
    InstantDelays delays;
    // Declared after the members it is built from, since members are initialised in declaration
    // order. The first lambda reads `trusted` when it is asked, so a test can flip the flag
    // between two calls.
    PasteBack pasteBack{workspace, keys, [this] { return trusted; }, [this](const QString& n) { notice = n; }, delays};
    WindowRef editor{42, 100, "Mousepad", "mousepad", "notes.txt - Mousepad", "Mousepad"};

    // Until every wait has run; the notice is said by then.
    bool finish() { return delays.settle() && !notice.isEmpty(); }
};

}  // namespace

TEST_F(PasteBackFixture, DeletesTheTriggerThenPastesIntoTheReturnWindow) {
    pasteBack.pasteIntoReturnApp(editor, 7);
    EXPECT_TRUE(keys.sent.isEmpty());   // nothing happens inside the call
    ASSERT_TRUE(finish());
    EXPECT_EQ(delays.waits, (QList<int>{PasteBack::activationDelayMs, PasteBack::pasteAfterDeletesMs}));
    EXPECT_EQ(workspace.activated, QList<quint64>{42});
    QStringList expected(7, "backspace");
    expected << "paste:42";
    EXPECT_EQ(keys.sent, expected);
    EXPECT_EQ(notice, "Pasted into Mousepad");
}

TEST_F(PasteBackFixture, AWindowStillInFrontGetsItsDeletesAtOnce) {
    // Keys typed during any wait would reach the window before the deletes and be taken by them.
    workspace.front = editor;
    pasteBack.pasteIntoReturnApp(editor, 4);
    QStringList expected(4, "backspace");
    EXPECT_EQ(keys.sent, expected);
    ASSERT_TRUE(finish());
    // Window 42 is already in front, so the activation wait is absent and just the one between
    // deletes and paste remains.
    EXPECT_EQ(delays.waits, QList<int>{PasteBack::pasteAfterDeletesMs});
    EXPECT_TRUE(workspace.activated.isEmpty());
    expected << "paste:42";
    EXPECT_EQ(keys.sent, expected);
    EXPECT_EQ(notice, "Pasted into Mousepad");
}

TEST_F(PasteBackFixture, BrowserSheetsGetEscapeInsteadOfDeletes) {
    // `page` below is the same browser as the first entry, yet it is no sheet: being a browser is
    // not enough.
    const WindowRef sheets[] = {
        {8, 1, "Chromium", "chromium", "Budget - Google Sheets - Chromium", "Chromium"},
        {6, 1, "firefox", "Navigator", "Q3 - Microsoft Excel - Firefox", "Firefox"},
    };
    for (const WindowRef& sheet : sheets) {
        keys.sent.clear();
        // finish() asks for a non-empty notice, so the one left by the previous sheet would let it
        // pass even if this paste said nothing.
        notice.clear();
        delays.waits.clear();
        pasteBack.pasteIntoReturnApp(sheet, 5);
        ASSERT_TRUE(finish());
        EXPECT_EQ(keys.sent, (QStringList{"escape", QStringLiteral("paste:%1").arg(sheet.id)})) << sheet.title.toStdString();
        EXPECT_EQ(delays.waits, (QList<int>{PasteBack::activationDelayMs, PasteBack::pasteAfterEscapeMs}));
    }
    // A browser on another page, and no characters to remove: plain paste road.
    const WindowRef page{9, 1, "Chromium", "chromium", "News - Chromium", ""};
    EXPECT_FALSE(PasteBack::isBrowserSheet(page));
    keys.sent.clear();
    notice.clear();
    pasteBack.pasteIntoReturnApp(sheets[0], 0);
    ASSERT_TRUE(finish());
    EXPECT_EQ(keys.sent, QStringList{"paste:8"});
    EXPECT_EQ(notice, "Pasted into Chromium");
}

TEST_F(PasteBackFixture, LibreOfficeCalcKeepsItsCellEditAndGetsDeletes) {
    // Escape would cancel the cell edit and lose what was typed before the code.
    const WindowRef calc{7, 1, "libreoffice-calc", "libreoffice", "Budget.ods - LibreOffice Calc", "LibreOffice Calc"};
    EXPECT_FALSE(PasteBack::isBrowserSheet(calc));
    pasteBack.pasteIntoReturnApp(calc, 3);
    ASSERT_TRUE(finish());
    EXPECT_EQ(keys.sent, (QStringList{"backspace", "backspace", "backspace", "paste:7"}));
}

TEST_F(PasteBackFixture, RefusesWithoutAWindowOrKeyboardAccessOrWhenFocusMoved) {
    pasteBack.pasteIntoReturnApp(WindowRef{}, 3);
    // Read without settling: the refusals for the empty window and for missing keyboard access are
    // said inside the call.
    EXPECT_EQ(notice, "Nubo could not find the app you were using. Try again from that app.");
    trusted = false;
    pasteBack.pasteIntoReturnApp(editor, 3);
    EXPECT_TRUE(notice.startsWith("Nubo cannot send keys"));
    trusted = true;
    // The target is the editor, window 42, while window 99 is in front. The paste would land in
    // the wrong place, so the user is pointed to the clipboard instead.
    workspace.front = WindowRef{99, 1, "Firefox", "firefox", "Mail", "Firefox"};
    pasteBack.pasteAfterWait(pasteBack.captureTarget(editor), 3);
    EXPECT_TRUE(notice.startsWith("The result is on the clipboard"));
    EXPECT_TRUE(delays.settle());
    EXPECT_TRUE(keys.sent.isEmpty());
    EXPECT_TRUE(workspace.activated.isEmpty());
}

TEST_F(PasteBackFixture, TriggerRemovalSendsAtMostEightyDeletesThenContinues) {
    bool continued = false;
    pasteBack.removeTriggerFromReturnApp(editor, 200, [&] { continued = true; });
    ASSERT_TRUE(nubo::test::waitFor([&] { return continued; }, 2000));
    EXPECT_EQ(delays.waits, (QList<int>{PasteBack::activationDelayMs, PasteBack::continueAfterRemovalMs}));
    // 200 deletes are asked for and the cap decides how many go out; the callback still runs after
    // a capped removal.
    EXPECT_EQ(keys.sent.size(), PasteBack::mostRemovedByTriggerRemoval);
    EXPECT_EQ(workspace.activated, QList<quint64>{42});

    continued = false;
    keys.sent.clear();
    pasteBack.removeTriggerFromReturnApp(WindowRef{}, 5, [&] { continued = true; });
    EXPECT_TRUE(continued);   // at once, nothing sent
    EXPECT_TRUE(keys.sent.isEmpty());
}
