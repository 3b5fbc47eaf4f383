/*
 * Exercises what happens around an open picker: a row chosen, a prompt pasted or copied, the
 * picker closed, or a shortcut sent on for editing. The tests call the callbacks that openPicker
 * installs on the fake picker, or post notifications once observeNotifications has been called,
 * and read the effects from the recorded keys, the pasteboard, the notice, the picker's calls and
 * Qt signals. A pick depends on session state set up beforehand, since the typed text decides how
 * many deletes go out and can replace or style the chosen row.
 */
#include "support/TestTime.h"
#include "trigger/PickerActions.h"

#include "core/NotificationCenter.h"
#include "trigger/PasteBack.h"
#include "trigger/ShortcutExpansion.h"
#include "trigger/UsageMetrics.h"
#include "trigger/support/RecordingBrowser.h"
#include "trigger/support/WindowFixture.h"

#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

struct PickerFixture : ::testing::Test {
    WindowFixture f;
    ShortcutExpansion expansion{*f.window};
    PickerActions actions{*f.window, expansion};
    RecordingBrowser browser;
    QString photo;
    Clip thanks{.key = "/thanks", .name = "Thanks", .text = "Thank you"};

    PickerFixture() {
        f.window->browser = &browser;
        photo = f.temp.filePath("photo.png");
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        image.save(photo);
        // /ps1 and /ps2 share a prefix so that "\ps!" finds two shortcuts. /pic and /both have the
        // same text and file, but /pic sits in a media group, which makes it paste its file
        // without being asked.
        f.db->setClips({thanks,
                        Clip{.key = "/ps1", .name = "One", .text = "first"},
                        Clip{.key = "/ps2", .name = "Two", .text = "second"},
                        Clip{.key = "/pic", .name = "Pic", .text = "caption", .group = "Media files", .files = {photo}},
                        Clip{.key = "/both", .name = "Both", .text = "caption", .files = {photo}}});
    }

    // Opens the picker for a trigger typed so far, then picks `clip`.
    void pick(const QString& typed, const Clip& clip, bool mediaOnly = false) {
        // The session must hold the typed text before the row is picked, because the number of
        // deletes comes from it.
        f.session.startTracking(typed);
        f.session.openPicker();
        f.keys.sent.clear();
        // Cleared so that waitForPaste() cannot be satisfied by the notice of an earlier pick.
        f.window->setNotice({});
        actions.openPicker(f.editor, true);
        // A fatal failure here leaves pick() but not the calling test, and keeps an empty callback
        // from being called.
        ASSERT_TRUE(f.picker.callbacks.onSelect);
        f.picker.calls.clear();
        f.picker.callbacks.onSelect(clip, mediaOnly);
    }
    bool waitForPaste() {
        // "Pasted into <app>", or for a batch "Pasted N … into <app>".
        return f.delays.settle() && f.window->notice().startsWith("Pasted ") && f.window->notice().contains(" into ");
    }
    QStringList pasted(int deletes) {
        QStringList keys(deletes, "backspace");
        keys << "paste:42";
        return keys;
    }
};

}  // namespace

TEST_F(PickerFixture, APickedRowReplacesWhatWasTyped) {
    pick("\\tha", thanks);
    ASSERT_TRUE(waitForPaste());
    EXPECT_EQ(f.keys.sent, pasted(4));
    EXPECT_EQ(f.pasteboard.text(), "Thank you");   // no ending key after a picked row
    EXPECT_EQ(f.picker.calls, QStringList{"hide"});
    EXPECT_FALSE(f.session.tracking());
    EXPECT_FALSE(f.session.pickerActive());
    EXPECT_EQ(UsageMetrics(*f.window).value(UsageMetrics::shortcutsUsed), 1);
    EXPECT_EQ(UsageMetrics(*f.window).value(UsageMetrics::backslashInvocations), 1);

    // A calculation row: its result and one space. Nothing typed yet: the "\" alone goes.
    pick("", ShortcutExpansion::calculationClip(4));
    ASSERT_TRUE(waitForPaste());
    EXPECT_EQ(f.pasteboard.text(), "4 ");
    EXPECT_EQ(f.keys.sent, pasted(1));

    // A style suffix typed after the code styles the picked row.
    pick("\\thanks-b", thanks);
    ASSERT_TRUE(waitForPaste());
    EXPECT_TRUE(f.pasteboard.data->data("text/rtf").contains("\\b"));
    // Nine characters go: the backslash, six letters and the two of "-b". The suffix is removed
    // along with the code.
    EXPECT_EQ(f.keys.sent, pasted(9));
}

TEST_F(PickerFixture, ABatchTypedBeforeThePickIsPastedInsteadOfTheRow) {
    pick("\\ps!", thanks);
    ASSERT_TRUE(waitForPaste());
    EXPECT_TRUE(f.window->notice().startsWith("Pasted 2 text shortcuts on separate lines")) << f.window->notice().toStdString();
    // Both texts, in the order of the saved list, joined by CRLF; the row that was picked, thanks,
    // does not appear.
    EXPECT_EQ(f.pasteboard.text(), "first\r\nsecond");
    EXPECT_EQ(f.keys.sent, pasted(4));
    // A batch that names nothing saved: the picked row is pasted.
    pick("\\zz!", thanks);
    ASSERT_TRUE(waitForPaste());
    EXPECT_EQ(f.pasteboard.text(), "Thank you");
}

TEST_F(PickerFixture, MediaRowsPasteTheirFilesTextRowsTheirText) {
    struct Case { const char* key; bool mediaOnlyFlag; bool media; };
    // /pic pastes its file even with the flag off, because of its group; /both has no such group,
    // so the flag alone decides between its text and its file.
    const Case cases[] = {{"/pic", false, true}, {"/both", false, false}, {"/both", true, true}};
    for (const Case& c : cases) {
        const Clip clip = *std::find_if(f.db->clips().begin(), f.db->clips().end(),
                                        [&](const Clip& x) { return x.key == c.key; });
        pick("\\x", clip, c.mediaOnlyFlag);
        ASSERT_TRUE(waitForPaste());
        EXPECT_EQ(f.pasteboard.data->hasFormat("image/png"), c.media) << c.key << c.mediaOnlyFlag;
        EXPECT_EQ(f.pasteboard.data->hasText(), !c.media) << c.key << c.mediaOnlyFlag;
    }
}

TEST_F(PickerFixture, AWebsiteRowOpensABrowserTab) {
    pick("\\do", Clip{.key = "/docs.web", .name = "Docs", .webURL = "https://docs.example.com"});
    EXPECT_EQ(f.picker.calls, QStringList{"hide"});
    ASSERT_TRUE(f.waitForNotice());
    EXPECT_EQ(f.window->notice(), "Opened Docs in Nubo Browser");
    EXPECT_EQ(browser.opened, QStringList{"https://docs.example.com"});
    // Three deletes for "\do" and no paste key: the code is removed from the editor while the page
    // opens in the browser.
    EXPECT_EQ(f.keys.sent, QStringList(3, "backspace"));
}

TEST_F(PickerFixture, OpeningNeedsASignedInUser) {
    f.signIn({});
    WindowRef other;
    other.id = 7;
    actions.openPicker(other, true);
    EXPECT_TRUE(f.picker.calls.isEmpty());
    // Still the editor, window 42, not the window 7 just passed: a refused opening touches neither
    // the return window nor the usage counts.
    EXPECT_EQ(f.window->returnApp.id, 42u);
    EXPECT_EQ(f.window->metricsRevision(), 0);

    f.signIn("abc");
    actions.observeNotifications();
    // The posted notification names no window, so the return app is taken from whatever is in
    // front, here window 7.
    f.workspace.front = WindowRef{7, 1, "Firefox", "firefox", "Mail", "Firefox"};
    // Text left over from an earlier query must not leak into a new picker: opening empties the
    // buffer, and the posted "tha" goes to the picker without refilling it.
    f.session.extendQuery("old");
    NotificationCenter::shared().post(notifications::nuboOpenPicker, {{"slashTriggered", true}});
    NotificationCenter::shared().post(notifications::nuboPickerQuery, {{"query", "tha"}});
    NotificationCenter::shared().post(notifications::nuboChooseFirst);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.picker.calls, (QStringList{"show", "query:tha", "chooseFirst"}));
    EXPECT_EQ(f.window->returnApp.id, 7u);
    EXPECT_TRUE(f.session.queryBuffer().isEmpty());
    EXPECT_EQ(UsageMetrics(*f.window).value(UsageMetrics::backslashInvocations), 1);
}

TEST_F(PickerFixture, ClosingActionsAndTheMainWindowsRequests) {
    actions.observeNotifications();
    QSignalSpy clipboard(&actions, &PickerActions::clipboardShortcutRequested);
    QSignalSpy fresh(&actions, &PickerActions::newShortcutRequested);
    QSignalSpy many(&actions, &PickerActions::bulkImportRequested);
    QSignalSpy media(&actions, &PickerActions::bulkMediaRequested);
    for (const char* action : {"clipboard", "new", "many", "media", "other"}) {
        // The picker was opened by a typed "\": closing it ends that trigger too,
        // so Return and Tab reach the sheet that opens.
        f.session.startTracking("\\");
        f.session.openPicker();
        NotificationCenter::shared().post(notifications::nuboClosePicker, {{"action", action}});
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.session.pickerActive()) << action;
        EXPECT_FALSE(f.session.tracking()) << action;
        EXPECT_FALSE(f.tap.grabsActive()) << action;
    }
    EXPECT_EQ(f.picker.calls, QStringList(5, "hide"));
    // Five closes but four requests: "other" matches none of the four signals, so it just hides
    // the picker.
    EXPECT_EQ(clipboard.count() + fresh.count() + many.count() + media.count(), 4);
    EXPECT_EQ(fresh.value(0).value(0).toString(), QString());

    QSignalSpy permission(f.window.get(), &TriggerContext::permissionSetupRequested);
    NotificationCenter::shared().post(notifications::wexaTapFailed);
    QCoreApplication::processEvents();
    EXPECT_EQ(permission.count(), 1);
    EXPECT_EQ(f.window->notice(), PickerActions::tapFailedNotice);

    // Edit and delete open the main window's sheets, for saved shortcuts only.
    QSignalSpy edits(&actions, &PickerActions::editRequested);
    QSignalSpy deletes(&actions, &PickerActions::deleteRequested);
    QSignalSpy raised(f.window.get(), &TriggerContext::activateSelfRequested);
    actions.edit(thanks);
    actions.askToDelete(thanks);
    actions.edit(ShortcutExpansion::calculationClip(4));
    actions.askToDelete(Clip{.key = "/acme", .name = "Acme", .group = "Customers"});   // a record row
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(deletes.count(), 1);
    EXPECT_EQ(edits.value(0).value(0).value<Clip>().id, thanks.id);
    // Four calls above, four raises, although just the two for the saved shortcut led to a
    // request.
    EXPECT_EQ(raised.count(), 4);
}

TEST_F(PickerFixture, PreparedPromptsAndRewritesArePastedOrCopied) {
    actions.openPicker(f.editor, true);
    f.picker.callbacks.onRewritePaste("Better text", 6);
    ASSERT_TRUE(waitForPaste());
    // A rewrite gets a trailing space, and the 6 handed to the callback is the number of deletes;
    // no typed text was tracked here to count.
    EXPECT_EQ(f.pasteboard.text(), "Better text ");
    EXPECT_EQ(f.keys.sent, pasted(6));

    f.keys.sent.clear();
    f.window->setNotice({});
    f.picker.callbacks.onPromptPaste("Draw {{date}}", 3, {photo});
    ASSERT_TRUE(waitForPaste());
    EXPECT_TRUE(f.pasteboard.data->hasFormat("image/png"));
    // With an image attached the paste carries the image alone; the prompt's text is not put on
    // the pasteboard beside it.
    EXPECT_FALSE(f.pasteboard.data->hasText());

    f.picker.callbacks.onPromptCopy("Keep {{date}}", {});
    EXPECT_EQ(f.pasteboard.text(), "Keep {{date}}");   // copied as is, tokens untouched
    const int writes = f.pasteboard.writes;
    f.picker.callbacks.onPromptMediaCopy({});
    // An empty list writes nothing, so what was copied before survives.
    EXPECT_EQ(f.pasteboard.writes, writes);
    f.picker.callbacks.onPromptMediaCopy(QStringList(12, photo));
    EXPECT_TRUE(f.pasteboard.data->hasFormat("image/png"));
}
