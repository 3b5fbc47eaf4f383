#include "support/TestTime.h"
#include "trigger/ShortcutExpansion.h"

#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "core/WorkerPool.h"
#include "core/support/FileSizeLimit.h"
#include "support/HeldPool.h"
#include "trigger/InlineAICommands.h"
#include "trigger/PasteBack.h"
#include "trigger/UsageMetrics.h"
#include "trigger/support/NotificationRecorder.h"
#include "trigger/support/WindowFixture.h"
#include "trigger/TriggerSettings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cerrno>

using namespace nubo;

namespace {

struct ExpansionFixture : ::testing::Test {
    WindowFixture f;
    ShortcutExpansion expansion{*f.window};

    QString photo;

    ExpansionFixture() {
        photo = f.temp.filePath("photo.png");
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(photo);
        f.db->setClips({
            Clip{.key = "/thanks", .name = "Thanks", .text = "Thank you"},
            Clip{.key = "/p", .name = "P", .text = "P code"},
            Clip{.key = "/notes.app", .name = "Notes app", .text = "notes app text"},
            Clip{.key = "/both", .name = "Both", .text = "caption", .files = {photo}},
            Clip{.key = "/pic", .name = "Pic", .text = "caption", .group = "Media Files", .files = {photo}},
            Clip{.key = "/direct", .name = "Direct", .text = "caption", .files = {photo}, .directMediaPaste = true},
            Clip{.key = "/bare", .name = "Bare", .text = "", .files = {photo}},
            Clip{.key = "/empty", .name = "Empty"},
            Clip{.key = "/gone", .name = "Gone", .text = "", .files = {f.temp.filePath("missing.png")}},
            Clip{.key = "/secret", .name = "Secret", .text = "hidden text", .group = "Vault"},
            Clip{.key = "/ps1", .name = "One", .text = "first"},
            Clip{.key = "/ps2", .name = "Two", .text = "second\tline"},
            Clip{.key = "/acme", .name = "Acme shortcut", .text = "shortcut, not record"},
        });
        f.db->setHiddenCollections({"Vault"});
        f.db->setCollectionRecords({
            CollectionRecord{.collection = "Customers", .name = "Acme",
                             .alias = "acme", .values = {{"phone", "1"}, {"City", "Paris"}}},
            CollectionRecord{.collection = "Customers", .name = "Bolt One", .alias = "bolt"},
            CollectionRecord{.collection = "Suppliers", .name = "Bolt Two", .alias = "Bolt"},
            CollectionRecord{.collection = "Vault", .name = "Hidden Co", .alias = "hid"},
        });
        f.pasteboard.write(new QMimeData);
        f.pasteboard.data->setText("copied text");
    }

    struct Outcome {
        QString clipboard;       // plain text, or "<untouched>"
        QStringList keys;
        QStringList picker;
        QString notice;
    };

    // `until` holds once a result made on a worker thread has arrived.
    Outcome expand(const QString& trigger, const QString& suffix, int length,
                   const std::function<bool()>& until = {}) {
        const int writesBefore = f.pasteboard.writes;
        f.keys.sent.clear();
        f.picker.calls.clear();
        f.window->setNotice({});
        expansion.autoExpand(trigger, suffix, length);
        if (until) EXPECT_TRUE(nubo::test::waitFor(until)) << trigger.toStdString();
        EXPECT_TRUE(f.delays.settle());
        const bool written = f.pasteboard.writes != writesBefore;
        return {written ? f.pasteboard.text() : QStringLiteral("<untouched>"), f.keys.sent, f.picker.calls,
                f.window->notice()};
    }
    bool pasteSent() const { return f.keys.sent.contains("paste:42"); }
    static QStringList removed(int deletes) { return QStringList(deletes, "backspace"); }
    static QStringList pasted(int deletes) {
        QStringList keys(deletes, "backspace");
        keys << "paste:42";
        return keys;
    }
};

}  // namespace

TEST_F(ExpansionFixture, TypedCodesExpandInTheirOrderOfAttempts) {
    struct Case {
        const char* trigger;
        const char* suffix;
        int length;
        const char* clipboard;
        QStringList keys;
        QStringList picker;
    };
    const QStringList hid{"hide"};
    const Case cases[] = {
        // The rewrite mode gets the clipboard's text (first, before any expansion replaces it);
        // the typed command is removed at once, so the mode's own paste removes nothing.
        {"\\Rewrite", "\n", 8, "<untouched>", removed(8), {"rewrite:copied text:0", "forward"}},
        {"\\paste", " ", 7, "<untouched>", removed(7), {"rewrite:copied text:0", "forward"}},
        // Saved shortcuts carry the ending key; a let-through key is counted in the length.
        {"\\thanks", " ", 8, "Thank you ", pasted(8), hid},
        {"\\THANKS", ",", 8, "Thank you,", pasted(8), hid},
        {"\\thanks", "\t", 7, "Thank you\t", pasted(7), hid},
        {"\\thanks", "\n", 7, "Thank you\n", pasted(7), hid},
        // Inline commands need a space or line break, and "\" rather than "/".
        {"\\p", " ", 3, "<untouched>", removed(3), {"prompt::0", "forward"}},
        {"\\P", "\n", 2, "<untouched>", removed(2), {"prompt::0", "forward"}},
        {"/p", " ", 3, "P code ", pasted(3), hid},
        {"\\p", "\t", 2, "P code\t", pasted(2), hid},
        {"\\p", ",", 3, "P code,", pasted(3), hid},
        {"\\p-Weekly Note", " ", 15, "<untouched>", removed(15), {"prompt:Weekly Note:0", "forward"}},
        // No image view to type into yet: "\img" is no command and stays as typed.
        {"\\img", " ", 5, "<untouched>", {}, hid},
        {"\\IMG-Cat", " ", 9, "<untouched>", {}, hid},
        {"/img", " ", 5, "<untouched>", {}, hid},
        // Calculations paste the result and the ending key; a failed one goes on.
        {"\\2+2", " ", 5, "4 ", pasted(5), hid},
        {"\\10/0", " ", 6, "<untouched>", {}, hid},
        // A batch of shortcuts, flattened and joined on separate lines.
        {"\\ps!", " ", 5, "first\r\nsecond line", pasted(5), hid},
        {"\\zz!", " ", 5, "<untouched>", {}, hid},   // resolves nothing: a miss
        // A record alias shown by exactly one visible record beats a shortcut.
        {"\\acme", " ", 6, "Acme\nCity: Paris\nphone: 1", pasted(6), hid},
        {"\\bolt", " ", 6, "<untouched>", {}, hid},   // two records: neither
        {"\\hid", " ", 5, "<untouched>", {}, hid},    // a record of a hidden collection
        {"\\secret", " ", 8, "<untouched>", {}, hid},  // a shortcut only in hidden collections
        // The whole code is compared, type suffix included.
        {"\\notes.app", " ", 11, "notes app text ", pasted(11), hid},
        {"\\notes", " ", 7, "<untouched>", {}, hid},
        {"\\empty", " ", 7, "<untouched>", {}, hid},
    };
    for (const Case& c : cases) {
        const Outcome out = expand(c.trigger, c.suffix, c.length);
        const std::string label = std::string(c.trigger) + " + " + QString(c.suffix).toStdString();
        EXPECT_EQ(out.clipboard, QString(c.clipboard)) << label;
        EXPECT_EQ(out.keys, c.keys) << label;
        EXPECT_EQ(out.picker, c.picker) << label;
    }
    // Only the record alias counted.
    EXPECT_EQ(UsageMetrics(*f.window).value(UsageMetrics::shortcutsUsed), 1);
}

TEST_F(ExpansionFixture, MediaOrTextFollowsTheCollectionAndTheShortcutsFlags) {
    struct Case { const char* trigger; bool media; };
    for (const Case& c : {Case{"\\both", false}, Case{"\\pic", true}, Case{"\\direct", true}, Case{"\\bare", true}}) {
        const Outcome out = expand(c.trigger, " ", QString(c.trigger).size() + 1);
        const QMimeData& data = *f.pasteboard.data;
        EXPECT_EQ(data.hasFormat("image/png"), c.media) << c.trigger;
        EXPECT_EQ(data.hasText(), !c.media) << c.trigger;
        EXPECT_EQ(out.keys, pasted(QString(c.trigger).size() + 1)) << c.trigger;
    }
    // With hidden collections allowed, the hidden shortcut and record expand too.
    f.defaults.setBool(triggerSettings::showHiddenCollections.key, true);
    EXPECT_EQ(expand("\\secret", " ", 8).clipboard, "hidden text ");
    EXPECT_EQ(expand("\\hid", " ", 5).clipboard, "Hidden Co");
    f.defaults.setBool(triggerSettings::showHiddenCollections.key, false);
    f.picker.showHiddenOnly = true;
    EXPECT_EQ(expand("\\secret", " ", 8).clipboard, "hidden text ");
}

TEST_F(ExpansionFixture, AStyleSuffixStylesTheRecordOrShortcut) {
    expand("\\acme-b", " ", 8);
    ASSERT_TRUE(f.pasteboard.data->hasFormat("text/rtf"));
    EXPECT_TRUE(f.pasteboard.data->data("text/rtf").contains("\\b"));
    EXPECT_TRUE(f.pasteboard.data->text().startsWith("Acme\n"));
    expand("\\thanks-i", " ", 10);
    EXPECT_EQ(f.pasteboard.data->text(), "Thank you ");
    EXPECT_TRUE(f.pasteboard.data->hasFormat("text/rtf"));
}

TEST_F(ExpansionFixture, AKeyThatEndedNothingIsGivenBackToTheApplication) {
    // A grabbed Return or Tab is sent again, after the grabs are released.
    for (const char* suffix : {"\n", "\t"}) {
        f.session.startTracking("\\nothing");
        ASSERT_TRUE(f.tap.grabsActive());
        const Outcome out = expand("\\nothing", suffix, 8);
        EXPECT_EQ(out.keys, QStringList{QString(suffix) == "\n" ? "return" : "tab"});
        EXPECT_FALSE(f.session.tracking());
        EXPECT_EQ(out.clipboard, "<untouched>");
    }
    // Space and punctuation reached the application: nothing to send.
    EXPECT_TRUE(expand("\\nothing", " ", 9).keys.isEmpty());
    // The same when nobody is signed in, whatever the code.
    f.signIn({});
    const Outcome out = expand("\\thanks", "\n", 7);
    EXPECT_EQ(out.keys, QStringList{"return"});
    EXPECT_EQ(out.picker, QStringList{"hide"});
    EXPECT_EQ(out.clipboard, "<untouched>");
}

TEST_F(ExpansionFixture, NothingExpandsBeforeTheLibraryHasLoaded) {
    // A store that loads behind the window: until it is ready a code stays as typed.
    f.db = std::make_unique<DB>(f.defaults, f.temp.path() + "/loading", DB::Loading::Background);
    f.window->db = f.db.get();
    ASSERT_FALSE(f.db->isLoaded());
    const Outcome out = expand("\\ty", "\n", 3);
    EXPECT_EQ(out.keys, QStringList{"return"});
    EXPECT_EQ(out.clipboard, "<untouched>");
    EXPECT_EQ(out.notice, ShortcutExpansion::stillLoadingNotice);
    ASSERT_TRUE(nubo::test::waitFor([&] { return f.db->isLoaded(); }, 5000));
    EXPECT_NE(expand("\\ty", " ", 4).clipboard, "<untouched>");
}

TEST_F(ExpansionFixture, StepsAddedFromAboveRunAtTheirStage) {
    // A command of a feature above the trigger library, the way the builder adds its own.
    QStringList generated;
    expansion.steps().add(ExpansionStage::BuilderCommand, [&](const TypedCode& typed) -> std::optional<ExpansionResult> {
        if (typed.code != "\\2*3" && typed.code != "\\p") return std::nullopt;
        return ExpansionResult::showInPicker(typed.code, [&] { generated << typed.code; });
    });
    expansion.steps().add(ExpansionStage::Unmatched, [](const TypedCode& typed) -> std::optional<ExpansionResult> {
        if (typed.code != "\\draft" && typed.code != "\\thanks") return std::nullopt;
        return ExpansionResult::showInPicker(typed.trigger);
    });

    f.session.startTracking("\\");
    f.session.extendTrigger("2*3");
    Outcome out = expand("\\2*3", " ", 5);   // before the calculation
    EXPECT_EQ(out.picker, QStringList{"query:\\2*3"});
    EXPECT_EQ(out.clipboard, "<untouched>");
    EXPECT_FALSE(f.session.tracking());
    EXPECT_EQ(generated, QStringList{"\\2*3"});

    out = expand("\\p", " ", 2);   // after the inline commands
    EXPECT_TRUE(out.picker.value(0).startsWith("prompt:")) << out.picker.join(",").toStdString();
    EXPECT_EQ(generated.size(), 1);

    out = expand("\\draft", "\n", 6);   // after every lookup missed; the Return is not given back
    EXPECT_EQ(out.picker, QStringList{"query:\\draft"});
    EXPECT_TRUE(out.keys.isEmpty());
    EXPECT_EQ(expand("\\thanks", " ", 8).clipboard, "Thank you ");   // a saved shortcut comes first
}

TEST_F(ExpansionFixture, AnExpansionArrivingAfterTheNextCodeBeganLeavesThatCodeTracked) {
    // "\\nosuch " then "\\t" typed before the first code's expansion came through.
    f.session.startTracking("\\");
    f.session.extendTrigger("t");
    expand("\\nosuch", " ", 8);
    EXPECT_TRUE(f.session.tracking());
    EXPECT_TRUE(f.tap.grabsActive());
    // The same code still tracked is ended as before.
    expand("\\t", "\t", 2);
    EXPECT_FALSE(f.session.tracking());
}

TEST_F(ExpansionFixture, AGivenBackKeyWaitsUntilTheUsersOwnPressIsReleased) {
    // A copy sent while the user's Return is still down would merge with it.
    f.keys.heldAnswers = {true, true, true};
    f.keys.sent.clear();
    expansion.autoExpand("\\nothing", "\n", 8);
    EXPECT_TRUE(f.keys.sent.isEmpty());
    ASSERT_TRUE(nubo::test::waitFor([&] { return !f.keys.sent.isEmpty(); }, 1000));
    EXPECT_EQ(f.keys.sent, QStringList{"return"});
    EXPECT_TRUE(f.keys.heldAnswers.isEmpty());
}

TEST_F(ExpansionFixture, NothingToPasteLeavesTheTriggerAndSaysSo) {
    const Outcome out = expand("\\gone", "\n", 5);
    EXPECT_EQ(out.notice, "Media not found: missing.png");
    EXPECT_EQ(out.keys, QStringList{"return"});   // no Deletes, no paste; the Return is given back
}

// What the pasted content lacks, and what a batch put in, used to be replaced
// by "Pasted into ..." in the same action, so the user never read them: the
// last notice says all of it.
TEST_F(ExpansionFixture, WhatAPasteLacksStaysInItsLastNotice) {
    const auto note = [this](const char* name) {
        QFile file(f.temp.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("notes") == 5);
        return file.fileName();
    };
    QList<Clip> clips = f.db->clips();
    clips << Clip{.key = "/duo1", .name = "Duo one", .text = "one", .files = {note("one.txt")}}
          << Clip{.key = "/duo2", .name = "Duo two", .text = "two", .files = {note("two.txt")}}
          << Clip{.key = "/half", .name = "Half", .text = "caption",
                  .files = {photo, f.temp.filePath("missing.png")}, .directMediaPaste = true};
    f.db->setClips(clips);
    Outcome out;
    {
        nubo::test::FileSizeLimit full(0);   // the archive of the batch's media cannot be written
        out = expand("\\duo!", " ", 6, [this] { return pasteSent(); });
    }
    const QString combined = QString::fromUtf8(
        "Pasted 2 text shortcuts on separate lines and 2 media items into Mousepad \u00B7 could not combine the media: ");
    EXPECT_TRUE(out.notice.startsWith(combined) && out.notice.size() > combined.size()) << out.notice.toStdString();
    EXPECT_EQ(out.keys, pasted(6));

    out = expand("\\half", " ", 6);
    EXPECT_EQ(out.notice, QString::fromUtf8("Pasted into Mousepad \u00B7 1 file not found"));
    EXPECT_EQ(out.keys, pasted(6));
}

// On a full disk the usage counter's settings were not saved, and the batch
// pasted next replaced that line a moment later: the user never learnt it. A
// paste's lines keep a shown line of files not saved.
TEST_F(ExpansionFixture, APastesLinesKeepTheLineOfFilesNotSaved) {
    Defaults counters(f.temp.filePath("defaults.json"));
    {
        nubo::test::FileSizeLimit full(0);
        counters.setInt("wexa.stats.abc.backslashInvocations", 1);
        ASSERT_FALSE(counters.flush());
    }
    const QString notSaved = counters.saveFailedMessage(qt_error_string(EFBIG));
    struct Case {
        const char* name;
        const char* code;
        int length;
    };
    const Case cases[] = {
        {"batch", "\\ps!", 5},
        {"one shortcut", "\\thanks", 8},
    };
    for (const Case& c : cases) {
        const QString own = expand(c.code, " ", c.length).notice;
        f.window->setNotice(notSaved);
        expansion.autoExpand(c.code, " ", c.length);
        ASSERT_TRUE(f.delays.settle()) << c.name;
        EXPECT_EQ(f.window->notice(), own + QString::fromUtf8(" \u00B7 ") + notSaved) << c.name;
    }
}

TEST_F(ExpansionFixture, DefaultMediaPastesOnlyOnceItArrivesAndOnlyWhereTheUserStillIs) {
    QList<Clip> clips = f.db->clips();
    clips << Clip{.key = "/einstein", .name = "Einstein", .group = "Media files",
                  .directMediaPaste = true, .defaultMediaArticle = "Albert_Einstein"};
    f.db->setClips(clips);

    // Without a download the user hears of the failure at once; nothing is deleted.
    Outcome out = expand("\\einstein", " ", 10);
    EXPECT_EQ(out.notice, "Could not download the default portrait.");
    EXPECT_TRUE(out.keys.isEmpty());
    EXPECT_EQ(out.picker, QStringList{"hide"});

    // A download that attaches the file pastes the media afterwards.
    std::function<void()> finish;
    expansion.setDefaultMediaDownloader([&](const Clip& clip, std::function<void()> done) {
        finish = [this, id = clip.id, done] {
            QList<Clip> all = f.db->clips();
            for (Clip& c : all)
                if (c.id == id) c.files = {photo};
            f.db->setClips(all);
            done();
        };
    });
    out = expand("\\einstein", " ", 10);
    EXPECT_TRUE(out.keys.isEmpty());
    ASSERT_TRUE(finish);
    finish();
    ASSERT_TRUE(f.delays.settle());
    EXPECT_TRUE(f.window->notice().startsWith("Pasted into"));
    EXPECT_EQ(f.keys.sent, pasted(10));
    EXPECT_TRUE(f.pasteboard.data->hasFormat("image/png"));

    // When the user has moved on meanwhile, the media waits on the clipboard:
    // another window in front, even one a later picker now returns to...
    const WindowRef mail{7, 1, "Firefox", "firefox", "Mail", "Firefox"};
    f.db->setClips(clips);
    out = expand("\\einstein", " ", 10);
    f.workspace.front = mail;
    f.window->returnApp = mail;
    finish();
    EXPECT_TRUE(f.delays.settle());
    EXPECT_TRUE(f.keys.sent.isEmpty());
    EXPECT_TRUE(f.window->notice().startsWith("The result is on the clipboard"));

    // ...or typing since the code, in the very window it was typed in.
    f.db->setClips(clips);
    f.workspace.front = f.window->returnApp = f.editor;
    out = expand("\\einstein", " ", 10);
    f.tap.press(FakeKeyTap::key("x"));
    finish();
    EXPECT_TRUE(f.delays.settle());
    EXPECT_TRUE(f.keys.sent.isEmpty());
    EXPECT_TRUE(f.window->notice().startsWith("The result is on the clipboard")) << f.window->notice().toStdString();
}

// A contact sheet reads every picture of the batch, ~300 ms for one large
// photo: built on the window's thread it froze the window until the paste.
TEST_F(ExpansionFixture, ABatchsMediaAreMadeOnAWorkerAndPastedOnceTheyArrive) {
    const QString second = f.temp.filePath("second.png");
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(second));
    QList<Clip> clips = f.db->clips();
    clips << Clip{.key = "/pair1", .name = "Pair one", .text = "one", .files = {photo}}
          << Clip{.key = "/pair2", .name = "Pair two", .text = "two", .files = {second}};
    f.db->setClips(clips);
    const QDir attachments(f.window->attachmentFolder());
    const auto sheets = [&] { return attachments.entryList({"Nubo-Batch-*"}, QDir::Files); };

    const int writesBefore = f.pasteboard.writes;
    f.keys.sent.clear();
    {
        nubo::test::HeldPool held;
        // Back at once with every worker held: the window's thread waits
        // for none of them, and nothing goes in before the sheet is made.
        expansion.autoExpand("\\pair!", " ", 7);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.pasteboard.writes, writesBefore);
        EXPECT_TRUE(f.keys.sent.isEmpty());
    }
    ASSERT_TRUE(nubo::test::waitFor([&] { return pasteSent(); }));
    EXPECT_EQ(f.keys.sent, pasted(7));
    EXPECT_EQ(f.pasteboard.text(), "one\r\ntwo");
    EXPECT_TRUE(f.pasteboard.data->hasFormat("image/png"));   // the sheet, the one image the batch made
    EXPECT_EQ(sheets().size(), 1);
    EXPECT_EQ(f.window->notice(), "Pasted 2 text shortcuts on separate lines and 2 media items into Mousepad");

    // What happens while the sheet is made decides where it goes. Typing
    // leaves it on the clipboard; a sign-out, or the expansion's going, drops
    // the paste and the sheet made for it.
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<ShortcutExpansion>&)> meanwhile;
        bool onClipboard;
    };
    const Case cases[] = {
        {"typed on", [&](auto&) { f.tap.press(FakeKeyTap::key("x")); }, true},
        {"signed out", [&](auto&) { f.account->signOut(); }, false},
        {"expansion gone", [](auto& own) { own.reset(); }, false},
    };
    for (const Case& c : cases) {
        for (const QString& sheet : sheets()) QFile::remove(attachments.filePath(sheet));
        f.signIn("abc");
        auto own = std::make_unique<ShortcutExpansion>(*f.window);
        const int writes = f.pasteboard.writes;
        f.keys.sent.clear();
        {
            nubo::test::HeldPool held;
            own->autoExpand("\\pair!", " ", 7);
            c.meanwhile(own);
        }
        // The worker needs nothing of this thread; then what it made is kept or goes.
        ASSERT_TRUE(workerPool()->waitForDone(nubo::test::scaledMs(5000))) << c.name;
        ASSERT_TRUE(nubo::test::waitFor(
            [&] { return f.pasteboard.writes != writes ? sheets().size() == 1 : sheets().isEmpty(); }))
            << c.name;
        ASSERT_TRUE(f.delays.settle()) << c.name;
        EXPECT_EQ(f.pasteboard.writes != writes, c.onClipboard) << c.name;
        EXPECT_EQ(sheets().size(), c.onClipboard ? 1 : 0) << c.name;
        EXPECT_TRUE(f.keys.sent.isEmpty()) << c.name;
        if (c.onClipboard)
            EXPECT_TRUE(f.window->notice().startsWith(PasteBack::typedMeanwhileNotice)) << c.name;
    }
}
