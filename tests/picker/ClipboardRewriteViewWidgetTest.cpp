/*
 * Drives the popup's rewrite view with mouse clicks and key presses and checks what the user would
 * see: editor text, status line, button states and tones. Each test enters the rewrite command
 * through the panel, then acts on widgets found by object name, while the search object behind the
 * panel is read to confirm the mode, the text and the remove count. A fake model stands in for the
 * AI: it collects prompts and replies only when a test calls its answer(), so the busy state
 * between click and reply can be examined. The panel must be shown and rewrite mode entered before
 * a widget of the view is looked up.
 */
#include "core/DB.h"
#include "core/Defaults.h"
#include "picker/ClipboardRewriteView.h"
#include "picker/FloatingPickerView.h"
#include "picker/NuboPickerPanel.h"
#include "platform/fake/FakeKeyTap.h"
#include "support/TestTime.h"
#include "trigger/TriggerSession.h"
#include "picker/PickerSearch.h"
#include "picker/WexaKeyablePickerWindow.h"
#include "picker/support/CommandViewLook.h"
#include "support/FakeRewriteModel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace nubo;
using nubo::test::darkestInk;
using nubo::test::expectWholeButtons;
using nubo::test::popupSizes;

namespace {

// Shows a panel with one clip, a fake model and a paste callback before each test, and hides it
// afterwards.
class RewriteMode : public ::testing::Test {
protected:
    void SetUp() override {
        db.setClips({Clip{.key = "/thanks", .name = "Thanks", .text = "Thank you"}});
        panel.setRewriteModel(model.model());
        // Joins text and remove count into one string, so pasting "Hi" with a count of 3 is
        // recorded as "Hi|3" and a single comparison checks both.
        callbacks.onRewritePaste = [this](const QString& text, int count) {
            pasted << QStringLiteral("%1|%2").arg(text).arg(count);
        };
        panel.show(db, callbacks);
    }
    void TearDown() override { panel.hide(); }

    // Waits up to two seconds for the view to be visible. A failed ASSERT here leaves only this
    // helper, and the calling test carries on.
    void enter(const QString& text, int removeCount = 0) {
        panel.enterRewriteCommand(text, removeCount);
        ASSERT_TRUE(nubo::test::waitFor([&] { return view() && view()->isVisible(); }, 2000));
    }
    // Null until the panel has a view; find() dereferences the result, so enter() has to come
    // first.
    ClipboardRewriteView* view() const { return panel.view() ? panel.view()->rewriteView() : nullptr; }
    // Matches both type and object name and gives null when either differs, so renaming a widget
    // in the view breaks the tests that use it.
    template <typename T>
    T* find(const char* name) const { return view()->findChild<T*>(QString::fromLatin1(name)); }
    QPlainTextEdit* editor() const { return find<QPlainTextEdit>("rewriteEditor"); }
    QPushButton* rewriteButton() const { return find<QPushButton>("rewriteButton"); }
    QPushButton* pasteButton() const { return find<QPushButton>("pasteRewriteButton"); }
    QLabel* status() const { return find<QLabel>("rewriteStatusLabel"); }
    // Puts the checked tone in brackets, so one list comparison covers names, order and selection.
    QStringList toneSegments() const {
        QStringList names;
        for (auto* button : find<QWidget>("toneSegments")->findChildren<QPushButton*>())
            names << (button->isChecked() ? "[" + button->text() + "]" : button->text());
        return names;
    }
    // A name that matches no button clicks nothing and leaves the tone as it was.
    void chooseTone(const QString& tone) {
        for (auto* button : find<QWidget>("toneSegments")->findChildren<QPushButton*>())
            if (button->text() == tone) QTest::mouseClick(button, Qt::LeftButton);
    }

    // Declaration order matters from here to the panel: the folder outlives the database stored
    // under it, and the defaults, tap and session exist before the objects built on them.
    QTemporaryDir folder;
    Defaults defaults;
    DB db{defaults, folder.filePath("data")};
    FakeKeyTap tap;
    TriggerSession session{tap};
    NuboPickerPanel panel{defaults, session};
    PickerHandle::Callbacks callbacks;
    test::FakeRewriteModel model;
    QStringList pasted;
};

}  // namespace

TEST_F(RewriteMode, OpensOnTheCopiedTextAndReturnsToTheListOnShortcuts) {
    enter("  Dear team,\nthanks! \n", 9);
    EXPECT_EQ(editor()->toPlainText(), "  Dear team,\nthanks! \n");
    EXPECT_EQ(panel.search().value(), "rewrite");
    EXPECT_EQ(panel.panel()->focusWidget(), editor());
    EXPECT_FALSE(panel.panel()->findChild<QWidget*>("resultsScroll")->isVisible());
    EXPECT_EQ(toneSegments(), (QStringList{"[Rephrase]", "Professional", "Friendly", "Respectful", "Polite",
                                           "Concise", "Warm"}));
    EXPECT_EQ(find<QWidget>("toneSegments")->accessibleName(), "Tone");
    EXPECT_TRUE(rewriteButton()->isEnabled());
    EXPECT_TRUE(pasteButton()->isEnabled());

    // Moves off the default tone, so the last check can tell a kept tone from a reset one.
    chooseTone("Polite");
    QTest::mouseClick(find<QPushButton>("shortcutsButton"), Qt::LeftButton);
    EXPECT_FALSE(panel.search().rewriteMode());
    EXPECT_EQ(panel.search().value(), "");
    EXPECT_TRUE(panel.panel()->findChild<QWidget*>("resultsScroll")->isVisible());
    EXPECT_FALSE(view()->isVisible());
    // Nothing else is reset.
    EXPECT_EQ(panel.search().rewriteText(), "  Dear team,\nthanks! \n");
    EXPECT_EQ(panel.search().rewriteRemoveCount(), 9);
    EXPECT_EQ(view()->rewriteTone(), "Polite");
}

TEST_F(RewriteMode, ButtonsNeedTextAndTheRewriteAlsoAKey) {
    enter("");
    EXPECT_FALSE(rewriteButton()->isEnabled());
    EXPECT_FALSE(pasteButton()->isEnabled());
    // Types " \n ", which is not empty but still counts as no text.
    QTest::keyClick(editor(), Qt::Key_Space);
    QTest::keyClick(editor(), Qt::Key_Return);
    QTest::keyClick(editor(), Qt::Key_Space);
    EXPECT_FALSE(pasteButton()->isEnabled());
    QTest::keyClicks(editor(), "ok");
    EXPECT_EQ(panel.search().rewriteText(), " \n ok");
    EXPECT_TRUE(rewriteButton()->isEnabled());
    EXPECT_TRUE(pasteButton()->isEnabled());

    model.key.clear();
    // One more edit after the key is gone: the rewrite button goes off, while pasting needs no
    // key.
    QTest::keyClicks(editor(), "!");
    EXPECT_FALSE(rewriteButton()->isEnabled());
    EXPECT_TRUE(pasteButton()->isEnabled());
    // Asked anyway, the rewrite says what is missing, in orange.
    view()->rewriteClipboardText();
    EXPECT_EQ(status()->text(), ClipboardRewriteView::noKeyStatus);
    EXPECT_TRUE(status()->property("warning").toBool());
    // The missing key is noticed before a prompt is sent.
    EXPECT_TRUE(model.prompts.isEmpty());
}

TEST_F(RewriteMode, RewriteShowsItsBusyStateAndEachOutcome) {
    enter("\n hi , can u send the file \n");
    EXPECT_FALSE(status()->isVisible());
    QTest::mouseClick(rewriteButton(), Qt::LeftButton);
    ASSERT_EQ(model.prompts.size(), 1);
    // The outer whitespace is trimmed for the prompt, but the space before the comma stays. The
    // tone name appears in lower case.
    EXPECT_EQ(model.prompts[0],
              "Rewrite the text in a rephrase tone. Preserve the original meaning, names, dates, amounts, links, and "
              "facts. Do not invent details or add commentary. Return only the rewritten text.\n\nText:\n"
              "hi , can u send the file");
    EXPECT_EQ(rewriteButton()->text(), "Rewriting…");
    EXPECT_EQ(rewriteButton()->property("symbol").toString(), "hourglass");
    EXPECT_FALSE(rewriteButton()->isEnabled());
    EXPECT_TRUE(pasteButton()->isEnabled());
    EXPECT_EQ(status()->text(), "Rewriting as rephrase…");
    EXPECT_TRUE(status()->isVisible());

    chooseTone("Warm");   // the ready status names the tone chosen when the answer arrives
    model.answer(QStringLiteral("\n\nCould you send the file?\n"));
    // The answer loses its surrounding line breaks before it replaces the text.
    EXPECT_EQ(editor()->toPlainText(), "Could you send the file?");
    EXPECT_EQ(status()->text(), "Warm rewrite ready. Review or edit, then paste.");
    EXPECT_FALSE(status()->property("warning").toBool());
    EXPECT_EQ(rewriteButton()->text(), "Rewrite with AI");
    EXPECT_TRUE(rewriteButton()->isEnabled());

    struct Case {
        Result<QString> answer;
        const char* status;
        bool warning;
    };
    // A blank answer is reported without the warning colour. Of the failure's three values, only
    // the message reaches the status.
    const Case cases[] = {
        {Result<QString>(QStringLiteral("  \n")), "The AI returned an empty rewrite.", false},
        {Result<QString>(Failure{"WexaAI", 500, "Server error"}), "Could not rewrite the text: Server error", true},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(rewriteButton(), Qt::LeftButton);
        EXPECT_TRUE(status()->text().startsWith("Rewriting as warm")) << c.status;
        model.answer(c.answer);
        EXPECT_EQ(status()->text(), c.status);
        EXPECT_EQ(status()->property("warning").toBool(), c.warning) << c.status;
        // Neither outcome may overwrite the text, so the earlier answer is still there in both
        // rounds.
        EXPECT_EQ(editor()->toPlainText(), "Could you send the file?") << c.status;
        // The busy state must end after a failure too, or the next click would find a disabled
        // button.
        EXPECT_FALSE(view()->rewriteBusy()) << c.status;
    }
}

TEST_F(RewriteMode, WithoutAKeyTheStatusSaysSoAtOnce) {
    model.key.clear();
    enter("Some text");
    EXPECT_FALSE(rewriteButton()->isEnabled());
    EXPECT_TRUE(status()->isVisible());
    EXPECT_EQ(status()->text(), ClipboardRewriteView::noKeyStatus);
    EXPECT_TRUE(status()->property("warning").toBool());

    model.key = "sk-test";   // added in API configuration meanwhile
    // Closes and reopens the popup, after which entering the mode picks up the new key.
    panel.hide();
    panel.show(db, callbacks);
    enter("Some text");
    EXPECT_FALSE(status()->isVisible());
    EXPECT_TRUE(rewriteButton()->isEnabled());

    // A key the keyring could not give is said so, in orange, and the note
    // goes when the key arrives while the popup stays open.
    model.key.clear();
    model.unreadable = "Could not read the API key from the system keyring.";
    QTest::mouseClick(find<QPushButton>("shortcutsButton"), Qt::LeftButton);
    enter("Some text");
    // The reason given by the model takes the place of the usual missing key text.
    EXPECT_EQ(status()->text(), model.unreadable);
    EXPECT_TRUE(status()->property("warning").toBool());
    model.key = "sk-test";
    model.unreadable.clear();
    QTest::mouseClick(find<QPushButton>("shortcutsButton"), Qt::LeftButton);
    enter("Some text");
    EXPECT_FALSE(status()->isVisible());
}

TEST_F(RewriteMode, ToneNamesAndButtonsStayWholeAndInViewAtEveryPopupSize) {
    enter("Some text");
    for (const QSize size : popupSizes()) {
        panel.panel()->resize(size);
        // Lets the layout settle at the new size before widths are measured.
        QApplication::processEvents();
        for (QPushButton* segment : find<QWidget>("toneSegments")->findChildren<QPushButton*>()) {
            // Room for the name in the bold of the chosen tone.
            QFont bold = segment->font();
            bold.setWeight(QFont::DemiBold);
            // If a name is 60 pixels wide now and 64 in DemiBold, the extra is 4, and a size hint
            // of 80 then requires a width of at least 84.
            const int boldExtra = QFontMetrics(bold).horizontalAdvance(segment->text()) -
                                  segment->fontMetrics().horizontalAdvance(segment->text());
            EXPECT_GE(segment->width(), segment->sizeHint().width() + boldExtra) << segment->text().toStdString();
        }
        expectWholeButtons(view(), size);
    }
}

TEST_F(RewriteMode, EscapeClosesTheViewAsThePickerDoes) {
    enter("Some text", 4);
    // The key goes to the editor, so a text field that kept Escape for itself would fail here.
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_FALSE(panel.isShown());
    EXPECT_FALSE(panel.search().rewriteMode());
}

TEST_F(RewriteMode, PasteHandsOverTheUntrimmedTextAndCloseHides) {
    enter(" Draft \n", 7);
    QTest::mouseClick(pasteButton(), Qt::LeftButton);
    // Unlike the prompt, the pasted text keeps its outer whitespace; the 7 is the count given on
    // entry.
    EXPECT_EQ(pasted, QStringList{" Draft \n|7"});

    QTest::mouseClick(find<QToolButton>("rewriteCloseButton"), Qt::LeftButton);
    EXPECT_FALSE(panel.isShown());
    EXPECT_FALSE(panel.search().rewriteMode());
    // Closing discards the text, whereas going back to the list with the shortcuts button keeps
    // it.
    EXPECT_EQ(panel.search().rewriteText(), "");
}
