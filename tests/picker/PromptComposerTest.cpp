/*
 * Drives a PromptComposer without a window or a real model: the tests set the prompt in
 * PickerSearch, call an action and read the text, status, summary and reference paths back from
 * there. A request stops in the fixture, which holds its callback until answer delivers a result,
 * so the busy state in between can be checked. Copies and pastes end up as strings in calls. Copy,
 * paste and rephrase expand the mentioned shortcuts first, and the last test makes sure that a
 * repeated action does not expand an expansion.
 */
#include "core/DB.h"
#include "core/Defaults.h"
#include "picker/PickerSearch.h"
#include "picker/PromptComposer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <ostream>

using namespace nubo;

namespace {

const QString sigBlock = QStringLiteral("Saved shortcut · Signature:\nBest, Ana");

// Sets up one visible shortcut, Signature, and puts Secret and the Locked record in the hidden
// Vault collection. The record spells it vault in lower case and is hidden all the same.
class Composer : public ::testing::Test {
protected:
    void SetUp() override {
        db.setClips({Clip{.key = "/sig", .name = "Signature", .text = "Best, Ana", .files = {"/m/sig.png"}},
                     Clip{.key = "/secret", .name = "Secret", .text = "hidden text", .group = "Vault"}});
        db.setCollectionRecords({CollectionRecord{.collection = "vault", .name = "Locked", .alias = "locked",
                                                  .values = {{"Pin", "1234"}}}});
        db.setHiddenCollections({"Vault"});
    }
    // Builds the composer on first use and then returns the same one, so the chosen tone and a
    // request in progress last from one call to the next.
    PromptComposer& composer() {
        if (!m_composer) {
            RewriteModel model{
                .currentKey = [this] { return key; },
                .generate = [this](const QString& prompt, int maxTokens, QObject*,
                                   std::function<void(Result<QString>)> done) {
                    prompts << prompt;
                    tokens = maxTokens;
                    // Stored instead of called, which leaves the composer busy until answer runs.
                    pending = std::move(done);
                },
                .currentProfileName = [] { return QStringLiteral("GPT Mini"); }};
            PromptComposer::Handlers handlers{
                .pastePrompt = [this](const QString& t, int n, const QStringList& p) {
                    calls << QStringLiteral("paste|%1|%2|%3").arg(t).arg(n).arg(p.join(','));
                },
                .copyPrompt = [this](const QString& t, const QStringList& p) {
                    calls << QStringLiteral("copy|%1|%2").arg(t, p.join(','));
                },
                .copyPromptMedia = [this](const QStringList& p) { calls << "media|" + p.join(','); }};
            m_composer = std::make_unique<PromptComposer>(db, search, defaults, model, handlers);
        }
        return *m_composer;
    }
    void answer(Result<QString> result) {
        // Taken out and cleared before it runs, because the callback could start another request
        // that stores its own in pending. A request must be waiting: calling an empty
        // std::function throws.
        auto done = std::move(pending);
        pending = nullptr;
        done(std::move(result));
    }

    // Declared before db, so the directory is removed after the database object is gone.
    QTemporaryDir folder;
    Defaults defaults;
    DB db{defaults, folder.filePath("data")};
    PickerSearch search{defaults};
    QString key = "sk-test";
    QStringList prompts, calls;
    int tokens = 0;
    std::function<void(Result<QString>)> pending;
    // Declared last and so destroyed first, while the objects it was built from and the fields its
    // lambdas reach still exist.
    std::unique_ptr<PromptComposer> m_composer;
};

}  // namespace

TEST_F(Composer, SnapshotMergesMediaKeepsTenAndNamesTheMentions) {
    QStringList earlier;
    for (int i = 0; i < 9; ++i) earlier << QStringLiteral("/m/%1.png").arg(i);
    earlier << "/m/sig.png";
    // These are the ten paths of earlier again. The file that /sig brings is already the tenth, so
    // the list has to come out unchanged.
    search.setPromptReferencePaths(earlier.mid(0, 9) + QStringList{"/m/sig.png"});
    search.setPromptText("Sign /sig and /secret, \\locked");
    search.setPromptSummary("Prompt · ready to edit");

    composer().expandShortcuts();
    // Hidden shortcuts and records stay as typed; the path already listed is not repeated.
    EXPECT_EQ(search.promptText(), "Sign " + sigBlock + " and /secret, \\locked");
    EXPECT_EQ(search.promptReferencePaths(), earlier);
    EXPECT_EQ(search.promptSummary(), "Expanded · Signature");
    EXPECT_EQ(search.promptStatus(), "Expanded 1 saved shortcut; attached 10 reference files.");

    search.setShowHiddenCollections(true);
    // Ten other paths now fill the list, so the signature's file would be the eleventh. It is
    // dropped, and /m/extra.png stays last.
    search.setPromptReferencePaths(earlier.mid(0, 9) + QStringList{"/m/extra.png"});
    search.setPromptText("/sig /secret \\locked");
    composer().expandShortcuts();
    EXPECT_EQ(search.promptText(),
              sigBlock + " Saved shortcut · Secret:\nhidden text Saved record · Locked:\nPin: 1234");
    EXPECT_EQ(search.promptReferencePaths().size(), 10);
    EXPECT_EQ(search.promptReferencePaths().last(), "/m/extra.png");
    // The names are sorted, not listed in the order of the text, where Signature comes first.
    EXPECT_EQ(search.promptSummary(), "Expanded · Locked, Secret, Signature");

    // Nothing to expand: the summary stays.
    search.setPromptText("nothing saved here");
    composer().expandShortcuts();
    EXPECT_EQ(search.promptStatus(), "No saved shortcut names found in this prompt.");
    EXPECT_EQ(search.promptSummary(), "Expanded · Locked, Secret, Signature");
}

TEST_F(Composer, QuickToneSelectsAndRephrasesThroughTheModel) {
    search.setPromptText("  please write /sig  ");
    composer().chooseQuickTone("Warm");
    EXPECT_EQ(composer().promptTone(), "Warm");
    EXPECT_TRUE(composer().promptBusy());
    EXPECT_FALSE(composer().canRephrase());
    EXPECT_EQ(search.promptStatus(), "Rephrasing in a warm tone with GPT Mini…");
    EXPECT_EQ(search.promptText(), "  please write " + sigBlock + "  ");   // expanded before the request
    EXPECT_EQ(tokens, 1800);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith("Lightly edit only the supplied prompt for clarity and grammar in a warm tone."));
    // The blanks around the prompt stay in the picker's text but are trimmed from what the model
    // gets.
    EXPECT_TRUE(prompts[0].endsWith("Return only the edited prompt.\n\nPROMPT TO REWRITE:\nplease write " + sigBlock));

    composer().chooseQuickTone("Concise");   // refused while busy
    EXPECT_EQ(prompts.size(), 1);
    answer(QStringLiteral("  Please write: Best, Ana.\n"));
    EXPECT_FALSE(composer().promptBusy());
    // The answer is trimmed too before it replaces the prompt.
    EXPECT_EQ(search.promptText(), "Please write: Best, Ana.");
    EXPECT_EQ(search.promptStatus(), "Prompt restyled as warm. Review or edit it; reference files remain attached.");
    EXPECT_EQ(search.promptReferencePaths(), QStringList{"/m/sig.png"});

    // Without a tone the selected one is used.
    composer().rephrasePrompt();
    EXPECT_TRUE(prompts[1].contains("in a warm tone."));
}

TEST_F(Composer, RephraseOutcomesThatChangeNoText) {
    search.setPromptText("draft");
    // No tone has been chosen yet, so the default, Professional, is used.
    composer().rephrasePrompt();
    EXPECT_EQ(search.promptStatus(), "Rephrasing in a professional tone with GPT Mini…");
    // An answer of blanks counts as empty: the draft stays and the busy state ends, which lets the
    // next request start.
    answer(QStringLiteral(" \n\t"));
    EXPECT_EQ(search.promptText(), "draft");
    EXPECT_FALSE(composer().promptBusy());
    EXPECT_EQ(search.promptStatus(), PromptComposer::emptyAnswerStatus);

    composer().rephrasePrompt();
    // Of the three parts, just the message shows up in the status.
    answer(Failure{"SharedAIClient", 2, "OpenAI: quota exceeded"});
    EXPECT_EQ(search.promptStatus(), "Could not rephrase with AI: OpenAI: quota exceeded");
    EXPECT_EQ(search.promptText(), "draft");
    EXPECT_FALSE(composer().promptBusy());

    search.setPromptText("   ");
    search.setPromptStatus("before");
    composer().rephrasePrompt();   // blank prompt: no request, no change
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_EQ(search.promptStatus(), "before");

    key.clear();
    search.setPromptText("use /sig");
    // Expansion comes before the key check, so the text changes although no request is made and
    // the count stays at two.
    composer().rephrasePrompt();
    EXPECT_EQ(search.promptStatus(), PromptComposer::noKeyStatus);
    EXPECT_EQ(search.promptText(), "use " + sigBlock);   // the expansion stays
    EXPECT_FALSE(composer().canRephrase());
    EXPECT_EQ(prompts.size(), 2);
}

TEST_F(Composer, CopyAndPasteHandTheExpandedPromptOn) {
    // Handed on with a paste, as the 7 in calls below; a copy entry carries no count.
    search.setPromptRemoveCount(7);
    search.setPromptText("  ");
    EXPECT_FALSE(composer().canPaste());
    // A blank prompt is not pasted, which is why calls begins with the copy.
    composer().pastePrompt();
    composer().copyTextPrompt();   // allowed on an empty prompt all the same
    EXPECT_EQ(search.promptStatus(), "Text prompt copied.");

    search.setPromptText("Hi /sig");
    EXPECT_TRUE(composer().canPaste());
    composer().pastePrompt();
    composer().copyMedia("/m/folder/sig.png");
    composer().copyAllMedia();
    // One file is attached, so copying all media gives the wording for a single file.
    EXPECT_EQ(search.promptStatus(), "Copied the reference media file.");
    EXPECT_EQ(calls, (QStringList{"copy|  |", "paste|Hi " + sigBlock + "|7|/m/sig.png", "media|/m/folder/sig.png",
                                  "media|/m/sig.png"}));

    search.setValue("p-draft");
    composer().backToShortcuts();
    EXPECT_FALSE(search.promptMode());
    EXPECT_EQ(search.value(), "");
}

TEST_F(Composer, EveryActionExpandsTheUsersOwnTextNeverAnExpansion) {
    // The shortcut's name spells its own code, so its block would match again.
    db.setClips({Clip{.key = "/thanks", .name = "Thanks", .text = "Thank you for your order!"}});
    const QString block = QStringLiteral("Saved shortcut · Thanks:\nThank you for your order!");
    const QString expanded = "add " + block + " and logo";
    search.setPromptText("add thanks and logo");
    // After this copy the expanded text is already in place. Expanding that again would turn the
    // Thanks in the block's heading into a further block, so the later actions have to start from
    // the typed text, add thanks and logo.
    composer().copyTextPrompt();
    composer().copyTextPrompt();
    composer().pastePrompt();
    composer().expandShortcuts();
    EXPECT_EQ(search.promptText(), expanded);
    // Still one, because the count comes from the typed text and not from the block.
    EXPECT_EQ(search.promptStatus(), "Expanded 1 saved shortcut; attached 0 reference files.");
    EXPECT_EQ(calls, (QStringList{"copy|" + expanded + "|", "copy|" + expanded + "|", "paste|" + expanded + "|0|"}));

    // A typed command's composed prompt arrives expanded, with the text it was made from.
    search.setExpandedPrompt(QStringLiteral("thanks twice"), block + " twice");
    composer().copyTextPrompt();
    EXPECT_EQ(search.promptText(), block + " twice");

    // An edit makes the edited text the user's own.
    search.setPromptText("say thanks");
    composer().copyTextPrompt();
    EXPECT_EQ(search.promptText(), "say " + block);

    // A restyled prompt was written from the expansion: nothing is left to expand.
    composer().rephrasePrompt();
    // Thanks occurs in this answer, so a further expansion would show in the text checked below.
    answer(QStringLiteral("Please say Thanks:\nThank you for your order!"));
    composer().copyTextPrompt();
    EXPECT_EQ(search.promptText(), "Please say Thanks:\nThank you for your order!");
}
