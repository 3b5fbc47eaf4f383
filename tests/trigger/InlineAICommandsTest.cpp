#include "support/TestTime.h"
#include "trigger/InlineAICommands.h"

#include "trigger/PasteBack.h"
#include "trigger/ShortcutExpansion.h"
#include "trigger/support/WindowFixture.h"
#include "support/FakeRewriteModel.h"

#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

struct InlineFixture : ::testing::Test {
    WindowFixture f;
    ShortcutExpansion expansion{*f.window};
    test::FakeRewriteModel model;

    InlineFixture() {
        expansion.inlineCommands().setRewriteModel(model.model());
        f.db->setClips({Clip{.key = "/r", .name = "R", .text = "saved r"}});
        setClipboard("  Hello there \n");
    }
    InlineAICommands& commands() { return expansion.inlineCommands(); }
    void setClipboard(const QString& text) {
        auto* data = new QMimeData;
        data->setText(text);
        f.pasteboard.write(data);
    }
    bool waitForPaste() {
        return nubo::test::waitFor([&] { return f.keys.sent.contains("paste:42"); },
                               PasteBack::activationDelayMs + PasteBack::pasteAfterDeletesMs + 500);
    }
};

}  // namespace

TEST(InlineAICommandsTones, CodesMapToTheirToneWithEitherTriggerCharacter) {
    struct Case {
        const char* trigger;
        const char* tone;   // nullptr: no tone
    };
    const Case cases[] = {
        {"\\r", "Rephrase"},           {"/r", nullptr},   // "/r " is too easily typed mid-word
        {"\\paste.rephrase", "Rephrase"}, {"/paste.r", "Rephrase"},
        {"/paste.pro", "Professional"}, {"\\PASTE.Pro", "Professional"},
        {"\\paste.casual", "Friendly"}, {"\\paste.pol", "Polite"},
        {"\\paste.respectful", "Respectful"},
        {"\\paste.short", "Concise"},   {"\\paste.kind", "Warm"},
        {" /\\paste.w\\ ", "Warm"},     // slashes and spaces go from both ends
        {"\\paste.prof", nullptr},      {"\\paste", nullptr},
        {"\\p", nullptr},               {"\\paste.r.x", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto tone = InlineAICommands::clipboardRewriteTone(c.trigger);
        if (c.tone) EXPECT_EQ(tone, QString(c.tone)) << c.trigger;
        else EXPECT_FALSE(tone) << c.trigger;
    }
}

TEST(InlineAICommandsTones, ProfileChoiceFallsBackInOrder) {
    Defaults defaults;   // in memory
    const QStringList ids{"a", "b", "openai-default"};
    EXPECT_EQ(InlineAICommands::rewriteProfileIndex(ids, defaults, "openai-default"), 2);   // the starter
    defaults.setString(InlineAICommands::collectionProfileKey, "b");
    EXPECT_EQ(InlineAICommands::rewriteProfileIndex(ids, defaults, "openai-default"), 1);
    defaults.setString(InlineAICommands::selectedProfileKey, "gone");
    // A selected id that names no profile gives the first one; the collection key is not asked.
    EXPECT_EQ(InlineAICommands::rewriteProfileIndex(ids, defaults, "openai-default"), 0);
    EXPECT_FALSE(InlineAICommands::rewriteProfileIndex({}, defaults, "openai-default"));
}

TEST_F(InlineFixture, ActivationsSetTheTriggerStateEvenWhenTheyCannotRemoveTheCommand) {
    struct Case {
        const char* name;
        void (InlineAICommands::*activate)(int);
        bool pickerActive;
        bool imagePromptMode;
        const char* queryBuffer;
        const QString& notice;
    };
    const Case cases[] = {
        {"prompt", &InlineAICommands::activateInlinePromptCommand, false, false, "typed",
         InlineAICommands::promptNoAccessNotice},
        {"rewrite", &InlineAICommands::activateInlineRewriteCommand, true, false, "typed",
         InlineAICommands::rewriteNoAccessNotice},
        {"image", &InlineAICommands::activateInlineImageCommand, true, true, "img",
         InlineAICommands::imageNoAccessNotice},
    };
    f.tap.ready.xtestAvailable = false;   // no synthetic keys on this desktop
    for (const Case& c : cases) {
        // Every flag starts opposite to what the activation must leave.
        f.session.returnToIdle();
        if (!c.imagePromptMode) f.session.enterImagePrompt();
        if (c.pickerActive) f.session.closePicker();
        else f.session.openPicker();
        f.session.startTracking("\\");
        f.session.extendQuery("typed");
        f.window->setNotice({});
        (commands().*c.activate)(5);
        EXPECT_FALSE(f.session.tracking()) << c.name;
        EXPECT_EQ(f.session.pickerActive(), c.pickerActive) << c.name;
        EXPECT_EQ(f.session.imagePromptMode(), c.imagePromptMode) << c.name;
        EXPECT_EQ(f.session.queryBuffer(), c.queryBuffer) << c.name;
        EXPECT_EQ(f.window->notice(), c.notice) << c.name;
    }
    EXPECT_TRUE(f.delays.settle());
    EXPECT_TRUE(f.keys.sent.isEmpty());
    EXPECT_TRUE(f.picker.calls.isEmpty());

    // "\p" tells a missing window apart from missing access.
    f.tap.ready.xtestAvailable = true;
    f.window->returnApp = {};
    commands().activateInlinePromptCommand(2);
    EXPECT_EQ(f.window->notice(), InlineAICommands::promptNoReturnAppNotice);
}

TEST_F(InlineFixture, RewriteCommandDeletesInTheTypedWindowThenGivesThePickerTheKeyboard) {
    f.workspace.front = {};   // the deletes must bring the typed-in window back first
    commands().activateInlineRewriteCommand(7);
    EXPECT_TRUE(f.session.pickerActive());
    EXPECT_TRUE(f.keys.sent.isEmpty());   // nothing inside the call
    ASSERT_TRUE(f.delays.settle());
    // The deletes first, then the picker takes the keyboard.
    EXPECT_EQ(f.delays.waits,
              (QList<int>{InlineAICommands::rewriteDeleteDelayMs, InlineAICommands::rewriteForwardDelayMs}));
    EXPECT_EQ(f.keys.sent, QStringList(7, "backspace"));
    EXPECT_EQ(f.workspace.activated, QList<quint64>{42});
    EXPECT_EQ(f.picker.calls, QStringList{"forward"});
    EXPECT_FALSE(f.session.pickerActive());

    // Nothing typed to remove: still back to the window and forward to the picker.
    f.keys.sent.clear();
    f.picker.calls.clear();
    commands().activateInlinePromptCommand(0);
    ASSERT_TRUE(f.delays.settle());
    EXPECT_EQ(f.picker.calls, QStringList{"forward"});
    EXPECT_TRUE(f.keys.sent.isEmpty());
    EXPECT_EQ(f.workspace.activated.size(), 2);
}

TEST_F(InlineFixture, ToneCodeRewritesTheClipboardAndPastesOverTheCommand) {
    expansion.autoExpand("\\r", "\n", 2);   // a saved "/r" loses to the command
    ASSERT_EQ(model.prompts.size(), 1);
    EXPECT_EQ(model.prompts[0],
              "Rewrite the clipboard text in a rephrase tone. Preserve meaning, names, dates, amounts, links, and "
              "factual details. Do not add commentary or invent information. Return only the rewritten text.\n\n"
              "Hello there");
    EXPECT_EQ(model.maxTokens, QList<int>{1400});
    EXPECT_TRUE(f.keys.sent.isEmpty());   // nothing happens before the answer

    model.answer(QStringLiteral("\n\nHi there.  \n"));
    EXPECT_EQ(f.pasteboard.text(), "Hi there.\n");
    EXPECT_TRUE(f.picker.calls.contains("hide"));
    ASSERT_TRUE(waitForPaste());
    EXPECT_EQ(f.keys.sent, (QStringList{"backspace", "backspace", "paste:42"}));
    EXPECT_FALSE(f.session.tracking());

    // With a space the space ends the pasted text too, and "/" works as well.
    f.keys.sent.clear();
    expansion.autoExpand("/paste.pro", " ", 11);
    ASSERT_EQ(model.prompts.size(), 2);
    EXPECT_TRUE(model.prompts[1].startsWith("Rewrite the clipboard text in a professional tone."));
    model.answer(QStringLiteral("Kind regards."));
    EXPECT_EQ(f.pasteboard.text(), "Kind regards. ");
    ASSERT_TRUE(waitForPaste());
    EXPECT_EQ(f.keys.sent.count("backspace"), 11);

    // Ended by Tab, the same code is no command: the saved shortcut expands.
    f.keys.sent.clear();
    expansion.autoExpand("\\r", "\t", 2);
    EXPECT_EQ(model.prompts.size(), 2);
    EXPECT_EQ(f.pasteboard.text(), "saved r\t");
}

TEST_F(InlineFixture, ToneCodeOutcomesThatPasteNothing) {
    struct Case {
        const char* name;
        const char* clipboard;
        const char* key;
        std::optional<Result<QString>> answer;   // none: no request expected
        QString notice;
        bool pickerAsksForPaste;
    };
    const Case cases[] = {
        {"blank clipboard", " \n\t ", "sk", std::nullopt, InlineAICommands::emptyClipboardNotice, true},
        {"no key", "text", "", std::nullopt, InlineAICommands::noKeyNotice, true},
        {"failure", "text", "sk", Result<QString>(Failure{"WexaAI", 401, "Invalid API key"}),
         "Clipboard rewrite failed: Invalid API key", false},
        {"blank answer", "text", "sk", Result<QString>(QStringLiteral(" \n ")), InlineAICommands::emptyAnswerNotice,
         false},
    };
    for (const Case& c : cases) {
        setClipboard(c.clipboard);
        model.key = c.key;
        model.prompts.clear();
        f.picker.calls.clear();
        const int writes = f.pasteboard.writes;
        commands().rewriteClipboardToTone("Warm", 6, " ");
        EXPECT_EQ(model.prompts.size(), c.answer ? 1 : 0) << c.name;
        if (c.answer) model.answer(*c.answer);
        EXPECT_EQ(f.window->notice(), c.notice) << c.name;
        EXPECT_EQ(f.picker.calls, c.pickerAsksForPaste ? QStringList{"query:paste"} : QStringList()) << c.name;
        EXPECT_EQ(f.pasteboard.writes, writes) << c.name;
    }
    EXPECT_TRUE(f.delays.settle());
    EXPECT_TRUE(f.keys.sent.isEmpty());   // the typed command stays
}

TEST_F(InlineFixture, TheClipboardGoesToTheModelOnlyWhenClearlyAskedAndNeverASecret) {
    expansion.autoExpand("/r", " ", 3);   // the saved code, not a rewrite
    EXPECT_TRUE(model.prompts.isEmpty());
    EXPECT_EQ(f.pasteboard.text(), "saved r ");

    // A password manager marks what it copies; such a clipboard never leaves.
    auto* secret = new QMimeData;
    secret->setText("hunter2");
    secret->setData("x-kde-passwordManagerHint", "secret");
    f.pasteboard.write(secret);
    expansion.autoExpand("\\paste.pro", " ", 11);
    EXPECT_TRUE(model.prompts.isEmpty());
    EXPECT_EQ(f.window->notice(), InlineAICommands::secretClipboardNotice);
    f.picker.calls.clear();
    expansion.autoExpand("\\paste", " ", 7);   // nor is it handed to the rewrite editor
    EXPECT_EQ(f.picker.calls.value(0), "rewrite::0");
    EXPECT_TRUE(f.delays.settle());
}

TEST_F(InlineFixture, LateAnswerIsLeftOnTheClipboardWhenPastingWouldHitOtherText) {
    // The user typed on while the model was writing: deleting now would take their words.
    commands().rewriteClipboardToTone("Concise", 12, " ");
    f.tap.press(FakeKeyTap::key("x"));
    model.answer(QStringLiteral("Short."));
    EXPECT_EQ(f.pasteboard.text(), "Short. ");
    EXPECT_EQ(f.window->notice(), InlineAICommands::typedMeanwhileNotice);

    // The window the command was typed in is no longer in front.
    commands().rewriteClipboardToTone("Concise", 12, " ");
    f.tap.press(FakeKeyTap::key({}, KeyEvent::Key::Other));   // a lone modifier is no typing
    f.workspace.front = WindowRef{7, 200, "Other", "other", "Other", "Other"};
    model.answer(QStringLiteral("Shorter."));
    EXPECT_EQ(f.pasteboard.text(), "Shorter. ");
    EXPECT_TRUE(f.window->notice().startsWith("The result is on the clipboard"));

    EXPECT_TRUE(f.delays.settle());
    EXPECT_TRUE(f.keys.sent.isEmpty());
}
