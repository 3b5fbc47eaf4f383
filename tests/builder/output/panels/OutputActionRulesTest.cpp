/*
 * Checks the rules behind the output card without building a widget: badges and destination
 * titles, picking an image profile, creating a destination, and the hint beside the generate
 * button. The fixture puts an in-memory keyring behind KeyStore and gives the editor state three
 * profiles, with the Anthropic one selected. Tests change that state through edit() or the rule
 * functions, then read back the state's values, the stored defaults or what the host callback
 * recorded.
 */
#include "builder/output/panels/OutputActionRules.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderEditorHost.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// The id doubles as the name and ends the key account, so "oa" keeps its key under "acct.oa", the
// account the hint test fills.
CollectionAIModelProfile ruleProfile(const char* id, const char* provider) {
    return {.id = id, .name = id, .provider = provider, .model = "m", .keyAccount = QStringLiteral("acct.") + id};
}

class OutputActionRulesTest : public ::testing::Test {
protected:
    OutputActionRulesTest() {
        KeyStore::setBackend(&keyring);
        KeyStore::resetCache();
        state.edit([](BuilderEditorValues& v) {
            v.modelProfiles = {ruleProfile("claude", "Anthropic"), ruleProfile("oa", "OpenAI"), ruleProfile("gem", "Google Gemini")};
            v.selectedModelProfileID = "claude";
        });
    }
    // The body runs before the members are destroyed, so KeyStore lets go of the keyring while it
    // still exists. Clearing the cache keeps one test's keys out of the next.
    ~OutputActionRulesTest() override {
        KeyStore::setBackend(nullptr);
        KeyStore::resetCache();
    }
    MemorySecretStore keyring;
    Defaults defaults{QString()};
    // Declared after defaults because it is built from them; members are destroyed in reverse
    // order, so the state goes first.
    AIUtilityBuilderState state{"Invoice", defaults, [] { return QList<Clip>(); }};
};

}  // namespace

TEST(OutputActionRules, BadgesAndDestinationTitles) {
    const std::pair<const char*, const char*> badges[] = {
        {"PDF", "PDF"},   {"Text", "TEXT"}, {"Email", "TEXT"},         {"WhatsApp", "TEXT"},
        {"HTML", "HTML"}, {"Image", "PNG"}, {"Video", "MP4"},          {"Markdown", "MARKDOWN"},
    };
    for (const auto& [format, badge] : badges) EXPECT_EQ(outputAction::fileKindBadge(format), badge) << format;
    // Markdown has a badge above but is not among the formats listed here. The comparison also
    // fixes their order.
    EXPECT_EQ(outputAction::formats(), (QStringList{"PDF", "Text", "Email", "WhatsApp", "HTML", "Image", "Video"}));

    EXPECT_EQ(outputAction::destinationTitle({}, "Invoice"), "Save in Invoice");
    EXPECT_EQ(outputAction::destinationTitle({"Leads", "Quotes"}, "Invoice"), "Save in 2 collections");
}

TEST_F(OutputActionRulesTest, ChoosingAnImageProfileSetsItsProvidersModel) {
    // "oa" comes last on purpose: the refused choice after the loop expects its values to be still
    // in place.
    const std::pair<const char*, const char*> cases[] = {{"gem", "gemini-3.1-flash-image"}, {"oa", "gpt-image-2.5-flare"}};
    for (const auto& [id, model] : cases) {
        // Put back on each pass, so the expected model can come from nowhere but the call under
        // test.
        state.edit([](BuilderEditorValues& v) { v.imageModelID = "typed-before"; });
        ASSERT_TRUE(outputAction::chooseImageProfile(state, id));
        EXPECT_EQ(state.values().imageModelProfileID, id);
        EXPECT_EQ(state.values().imageModelID, model);
        EXPECT_EQ(defaults.stringValue("wexaBuilderImageProfile.Invoice"), id);
    }
    EXPECT_FALSE(outputAction::chooseImageProfile(state, "removed"));
    EXPECT_EQ(state.values().imageModelProfileID, "oa");
    EXPECT_EQ(defaults.stringValue("wexaBuilderImageProfile.Invoice"), "oa");
}

TEST_F(OutputActionRulesTest, CreatedDestinationsExistFirstThenJoinTheAppsList) {
    QStringList listedWhenEnsured;
    BuilderEditorHost host;
    host.onEnsureCollections = [&](const QStringList& names) {
        // Records the destination text as it stands during the callback: "Quotes after []" proves
        // the host was asked before the name joined the list.
        listedWhenEnsured << names.join('|') + " after [" + state.values().outputCollectionsText + "]";
    };
    outputAction::createDestination(state, host, "Quotes");
    outputAction::createDestination(state, host, "Leads");
    EXPECT_EQ(listedWhenEnsured, (QStringList{"Quotes after []", "Leads after [Quotes]"}));
    EXPECT_EQ(state.values().outputCollectionsText, "Quotes, Leads");
    EXPECT_EQ(state.values().selectedOutputCollections, (QSet<QString>{"Quotes", "Leads"}));
}

TEST_F(OutputActionRulesTest, TheHintSaysWhichKeyIsMissing) {
    struct Case {
        const char* format;
        const char* apiKey;
        bool imageKey;
        bool can;
        const char* hint;
    };
    const Case cases[] = {
        {"PDF", "", false, false, "Add an API key for the selected model in API configuration."},
        {"Text", "sk", false, true, "Action alone can create a first output. Collections, variables, formulas, and template details refine it."},
        {"Image", "sk", false, false, "Add an OpenAI or Gemini API key in API configuration to generate an image."},
        {"Image", "", true, true, "Action alone can create a first output. Collections, variables, formulas, and template details refine it."},
        // A Gemini image profile with a key does not make a video: the run uses the selected text profile.
        {"Video", "sk", true, false, "Select a Google Gemini model with an API key to generate a video."},
    };
    for (const auto& c : cases) {
        // Without this, a key looked up for one row could still be answered from the cache in the
        // next, after the keyring was emptied.
        KeyStore::resetCache();
        keyring.items.clear();
        if (c.imageKey) {
            keyring.items.insert("acct.oa", "sk-image");
            KeyStore::lookup("acct.oa");   // the panel's background read has answered
        }
        // The selected profile stays "claude" throughout, which is why Video is refused even with
        // "sk" typed.
        state.edit([&](BuilderEditorValues& v) {
            v.outputFormat = c.format;
            v.apiKey = c.apiKey;
        });
        const bool can = outputAction::canGenerate(state.values());
        EXPECT_EQ(can, c.can) << c.format;
        // Takes the computed result, not the table's, so the hint is tested together with the rule
        // that feeds it.
        const auto hint = outputAction::generateHint(can, c.format);
        EXPECT_EQ(hint.text, c.hint) << c.format;
        EXPECT_EQ(hint.warning, !c.can) << c.format;
    }
}
