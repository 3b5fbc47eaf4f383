/*
 * Runs the prompt composer's widgets inside a NuboPickerPanel, with real clicks and key presses,
 * and reads the results from labels, from the panel's search state and from recorded calls. Each
 * test goes in through enter, which opens prompt mode with a payload and waits for the view; the
 * widget lookups depend on that. The model holds its callback in pending, so the busy look can be
 * checked before the test answers.
 */
#include "core/DB.h"
#include "core/Defaults.h"
#include "picker/FloatingPickerView.h"
#include "picker/NuboPickerPanel.h"
#include "platform/fake/FakeKeyTap.h"
#include "support/TestTime.h"
#include "trigger/TriggerSession.h"
#include "picker/PickerSearch.h"
#include "picker/PromptComposerView.h"
#include "picker/WexaKeyablePickerWindow.h"
#include "picker/support/CommandViewLook.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <ostream>

using namespace nubo;
using nubo::test::darkestInk;
using nubo::test::expectWholeButtons;
using nubo::test::popupSizes;

namespace {

// Shows the panel over a small store: /logo brings a text and two files, while /secret belongs to
// the hidden Vault collection.
class PromptMode : public ::testing::Test {
protected:
    void SetUp() override {
        db.setClips({Clip{.key = "/logo", .name = "Company mark", .text = "our emblem", .files = {"/m/logo.png", "/m/b.png"}},
                     Clip{.key = "/secret", .name = "Secret", .text = "hidden text", .group = "Vault"}});
        db.setHiddenCollections({"Vault"});
        panel.setRewriteModel(RewriteModel{
            .currentKey = [this] { return key; },
            .generate = [this](const QString& prompt, int, QObject*, std::function<void(Result<QString>)> done) {
                prompts << prompt;
                // Kept for the test to run; until then the composer stays busy and its tone
                // buttons stay disabled.
                pending = std::move(done);
            },
            .currentProfileName = [] { return QStringLiteral("Starter"); }});
        callbacks.onPromptPaste = [this](const QString& t, int n, const QStringList& p) {
            calls << QStringLiteral("paste|%1|%2|%3").arg(t).arg(n).arg(p.join(','));
        };
        // Leaves the paths out, so a copy entry in calls holds the text alone, unlike a paste
        // entry.
        callbacks.onPromptCopy = [this](const QString& t, const QStringList&) { calls << "copy|" + t; };
        callbacks.onPromptMediaCopy = [this](const QStringList& p) { calls << "media|" + p.join(','); };
        panel.show(db, callbacks);
    }
    void TearDown() override { panel.hide(); }

    // Opens prompt mode and polls until its view is visible, so that a test can click right after
    // it. It has to stay void, because ASSERT_TRUE returns without a value.
    void enter(const QString& payload, int removeCount) {
        panel.enterPromptCommand(payload, removeCount);
        ASSERT_TRUE(nubo::test::waitFor([&] { return view() && view()->isVisible(); }, 2000));
    }
    // Null while the panel has no view, which enter allows for as it polls. The lookups below use
    // the result directly, so they belong after enter.
    PromptComposerView* view() const { return panel.view() ? panel.view()->promptView() : nullptr; }
    template <typename T>
    T* find(const char* name) const { return view()->findChild<T*>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    QString status() const { return find<QLabel>("promptStatusLabel")->text(); }
    // Lists the labels in the order findChildren returns them, with the selected one in brackets,
    // so one comparison covers labels, order and selection.
    QStringList tones() const {
        QStringList shown;
        for (auto* b : view()->findChildren<QPushButton*>("quickToneButton"))
            shown << (b->property("current").toBool() ? "[" + b->text() + "]" : b->text());
        return shown;
    }
    // Matches the whole label, case included, and gives null if no button has it.
    QPushButton* tone(const QString& name) const {
        for (auto* b : view()->findChildren<QPushButton*>("quickToneButton"))
            if (b->text() == name) return b;
        return nullptr;
    }

    QTemporaryDir folder;
    Defaults defaults;
    DB db{defaults, folder.filePath("data")};
    // Members are destroyed from the bottom up, so the panel goes before the session it was built
    // with, and the session before its key tap.
    FakeKeyTap tap;
    TriggerSession session{tap};
    NuboPickerPanel panel{defaults, session};
    PickerHandle::Callbacks callbacks;
    QString key = "sk-test";
    QStringList prompts, calls;
    std::function<void(Result<QString>)> pending;
};

}  // namespace

TEST_F(PromptMode, BarePromptOpensAnEmptyFocusedComposer) {
    enter("", 2);
    auto* editor = find<QPlainTextEdit>("promptEditor");
    EXPECT_EQ(editor->toPlainText(), "");
    EXPECT_FALSE(panel.panel()->findChild<QWidget*>("resultsScroll")->isVisible());
    // Polled, because the focus may arrive after the view has become visible.
    EXPECT_TRUE(nubo::test::waitFor([&] { return panel.panel()->focusWidget() == editor; }, 1000));
    EXPECT_TRUE(find<QLabel>("promptSummaryLabel")->text().startsWith("Type or paste a prompt."));
    EXPECT_EQ(status(), "Copy keeps the text prompt. Paste sends attached media when available, otherwise the text.");
    EXPECT_FALSE(find<QWidget>("referenceMediaRow")->isVisible());
    // Professional is selected before any click.
    EXPECT_EQ(tones(), (QStringList{"[Professional]", "Friendly", "Concise", "Warm", "Respectful"}));
    EXPECT_FALSE(button("pastePromptButton")->isEnabled());
    EXPECT_EQ(find<QPlainTextEdit>("promptEditor")->accessibleName(), "Prompt");

    // Typed text reaches the search state with /logo as it stands; the expansion waits for the
    // button.
    QTest::keyClicks(editor, "hello /logo");
    EXPECT_EQ(panel.search().promptText(), "hello /logo");
    EXPECT_TRUE(button("pastePromptButton")->isEnabled());
    QTest::mouseClick(button("expandShortcutsButton"), Qt::LeftButton);
    // The button adds the block and the files but no reference media note. A command that mentions
    // the shortcut on entry does get the note, as the navigation test below shows.
    EXPECT_EQ(editor->toPlainText(), "hello Saved shortcut · Company mark:\nour emblem");
    EXPECT_EQ(status(), "Expanded 1 saved shortcut; attached 2 reference files.");
    EXPECT_EQ(find<QLabel>("promptSummaryLabel")->text(), "Expanded · Company mark");
    EXPECT_TRUE(find<QWidget>("referenceMediaRow")->isVisible());
    EXPECT_EQ(view()->findChildren<QWidget*>("mediaChip").size(), 2);
}

TEST_F(PromptMode, ToneButtonsRephraseAndDisableWhileBusy) {
    enter("Write-a-poem", 14);
    // The value keeps the hyphens behind p-, while the editor shows spaces.
    EXPECT_EQ(panel.search().value(), "p-Write-a-poem");
    EXPECT_EQ(find<QPlainTextEdit>("promptEditor")->toPlainText(), "Write a poem");
    EXPECT_EQ(status(), "Expanded saved shortcut text and entered information.");

    // One click both selects the tone and sends the request.
    QTest::mouseClick(tone("Friendly"), Qt::LeftButton);
    EXPECT_EQ(tones(), (QStringList{"Professional", "[Friendly]", "Concise", "Warm", "Respectful"}));
    EXPECT_EQ(status(), "Rephrasing in a friendly tone with Starter…");
    EXPECT_EQ(button("rephraseButton")->text(), "Rephrasing…");
    EXPECT_EQ(button("rephraseButton")->property("symbol").toString(), "hourglass");
    EXPECT_FALSE(button("rephraseButton")->isEnabled());
    EXPECT_FALSE(tone("Warm")->isEnabled());
    EXPECT_TRUE(button("pastePromptButton")->isEnabled());   // editing and pasting go on

    // Moved out before it runs, since the callback could start another request that stores its own
    // in pending.
    auto done = std::move(pending);
    done(QStringLiteral("Please write a poem."));
    EXPECT_EQ(find<QPlainTextEdit>("promptEditor")->toPlainText(), "Please write a poem.");
    EXPECT_EQ(button("rephraseButton")->text(), "Rephrase with AI");
    EXPECT_TRUE(button("rephraseButton")->isEnabled());
    // This button has no tone of its own, so the second request uses Friendly from the click
    // above.
    QTest::mouseClick(button("rephraseButton"), Qt::LeftButton);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].contains("in a friendly tone."));
}

TEST_F(PromptMode, WithoutAKeyTheStatusSaysSoAndOnlyTheRestyleIsOffAndDrawnOff) {
    key.clear();
    enter("", 2);
    EXPECT_EQ(status(), PromptComposer::noKeyStatus);
    // A payload normally leaves the status about expanded text; without a key, the notice about
    // the key takes its place.
    enter("Write-a-poem", 14);
    EXPECT_EQ(status(), PromptComposer::noKeyStatus);
    EXPECT_FALSE(button("rephraseButton")->isEnabled());
    EXPECT_FALSE(tone("Concise")->isEnabled());
    EXPECT_TRUE(button("copyPromptButton")->isEnabled());
    EXPECT_TRUE(button("pastePromptButton")->isEnabled());
    // Each control is drawn disabled and then enabled, so both shades come from the same widget
    // and label. Black is 0, so the disabled one must be more than 60 levels lighter: if the
    // enabled label's darkest pixel is 30, the disabled one needs at least 91.
    for (QPushButton* control : {button("rephraseButton"), tone("Concise")}) {
        const int disabledInk = darkestInk(control);
        control->setEnabled(true);
        const int enabledInk = darkestInk(control);
        // Back to disabled, the state that the missing key gave it.
        control->setEnabled(false);
        EXPECT_GT(disabledInk, enabledInk + 60) << control->text().toStdString();
    }

    // With a key the status is the composer's own again.
    key = "sk-test";
    enter("Write-a-poem", 14);
    EXPECT_EQ(status(), "Expanded saved shortcut text and entered information.");
}

TEST_F(PromptMode, ButtonsStayWholeAndInViewAtEveryPopupSize) {
    enter("Write-a-poem", 14);
    for (const QSize size : popupSizes()) {
        panel.panel()->resize(size);
        // Lets pending layout work finish, so the buttons are measured at the new size.
        QApplication::processEvents();
        EXPECT_EQ(view()->findChildren<QPushButton*>("quickToneButton").size(), 5);
        expectWholeButtons(view(), size);
    }
}

TEST_F(PromptMode, EscapeClosesTheComposerAsThePickerDoes) {
    enter("Write-a-poem", 14);
    // The key goes to the editor, so Escape has to close the picker even from inside the text
    // field.
    QTest::keyClick(find<QPlainTextEdit>("promptEditor"), Qt::Key_Escape);
    EXPECT_FALSE(panel.isShown());
}

TEST_F(PromptMode, CopyPasteAndNavigationReachTheHandlers) {
    enter("draw-/logo", 10);
    EXPECT_EQ(view()->findChildren<QWidget*>("mediaChip").size(), 2);
    const auto chips = view()->findChildren<QPushButton*>("copyMediaChipButton");
    ASSERT_EQ(chips.size(), 2);
    // The chips follow the order of the clip's files, so index 1 is /m/b.png. The status shows the
    // bare file name, while the handler gets the full path.
    QTest::mouseClick(chips[1], Qt::LeftButton);
    EXPECT_EQ(status(), "Copied reference media: b.png");
    QTest::mouseClick(button("copyAllMediaButton"), Qt::LeftButton);
    EXPECT_EQ(status(), "Copied all 2 reference media files.");
    QTest::mouseClick(button("copyPromptButton"), Qt::LeftButton);
    EXPECT_EQ(status(), "Text prompt copied.");
    QTest::mouseClick(button("pastePromptButton"), Qt::LeftButton);
    const QString text = panel.search().promptText();
    EXPECT_TRUE(text.startsWith("draw Saved shortcut · Company mark:\nour emblem\n\nReference media:"));
    // The entries follow the order of the clicks, and the 10 in the paste is the remove count
    // given to enter.
    EXPECT_EQ(calls, (QStringList{"media|/m/b.png", "media|/m/logo.png,/m/b.png", "copy|" + text,
                                  QStringLiteral("paste|%1|10|/m/logo.png,/m/b.png").arg(text)}));

    // Going back keeps the panel open, with an empty search and the result list in view again; the
    // close button below hides the panel itself.
    QTest::mouseClick(button("shortcutsButton"), Qt::LeftButton);
    EXPECT_FALSE(panel.search().promptMode());
    EXPECT_EQ(panel.search().value(), "");
    EXPECT_TRUE(panel.panel()->findChild<QWidget*>("resultsScroll")->isVisible());

    // Prompt mode was left above, so it is entered again before its close button is clicked.
    enter("again", 5);
    QTest::mouseClick(find<QToolButton>("promptCloseButton"), Qt::LeftButton);
    EXPECT_FALSE(panel.isShown());
}

TEST_F(PromptMode, HiddenShortcutsExpandOnlyWhenHiddenCollectionsAreShown) {
    // A hidden shortcut counts as no match: its code stays in the text and the summary is that of
    // a plain prompt.
    enter("use-/secret", 11);
    EXPECT_EQ(panel.search().promptText(), "use /secret");
    EXPECT_EQ(panel.search().promptSummary(), "Prompt · ready to edit");
    panel.search().setShowHiddenCollections(true);
    // The same payload is composed again with hidden collections shown. The summary begins with
    // Shortcut and not Expanded, because the expansion happened on entry and not through the
    // button.
    enter("use-/secret", 11);
    EXPECT_EQ(panel.search().promptText(), "use Saved shortcut · Secret:\nhidden text");
    EXPECT_EQ(panel.search().promptSummary(), "Shortcut · Secret");
}
