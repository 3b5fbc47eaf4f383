/*
 * Checks how a stored profile id is resolved to a usable model profile, for text and for images.
 * Text selection always yields a profile, whereas image selection can come back empty.
 */
#include "builder/output/ModelSelection.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {

CollectionAIModelProfile listed(const char* id, const char* provider) {
    return {.id = id, .name = id, .provider = provider, .model = "m", .keyAccount = id};
}

QStringList ids(const QList<CollectionAIModelProfile>& profiles) {
    QStringList out;
    for (const auto& p : profiles) out << p.id;
    return out;
}

}  // namespace

TEST(ModelSelection, FallsBackToTheFirstProfileThenTheStarter) {
    const QList<CollectionAIModelProfile> profiles{listed("claude", "Anthropic"), listed("gem", "Google Gemini")};
    EXPECT_EQ(selectedModel(profiles, "gem").id, "gem");
    // An id that no longer exists gives the first profile in the list, not an error.
    EXPECT_EQ(selectedModel(profiles, "removed").id, "claude");
    EXPECT_EQ(selectedModel(profiles, "GEM").id, "claude");   // ids compare exactly
    // With no profiles at all the built-in starter is returned, whatever id was asked for.
    const CollectionAIModelProfile starter = selectedModel({}, "openai-default");
    EXPECT_EQ(starter, CollectionAIModelProfile::starter());
    EXPECT_EQ(starter.name, "GPT-4.1 Mini");
    EXPECT_EQ(starter.keyAccount, "openai");
}

TEST(ModelSelection, ImageProfilesAreOpenAIGoogleOrGemini) {
    const QList<CollectionAIModelProfile> profiles{listed("claude", "Anthropic"), listed("grok", "xAI"),
                                                   listed("compat", "OpenAI-compatible"),
                                                   listed("gem", "Google Gemini"), listed("g2", "google")};
    // "OpenAI-compatible" and lower-case "google" qualify too, and the list order is kept.
    EXPECT_EQ(ids(imageModelProfiles(profiles)), (QStringList{"compat", "gem", "g2"}));
    const struct {
        const char* wanted;
        const char* chosen;
    } cases[] = {{"gem", "gem"}, {"removed", "compat"}, {"", "compat"}, {"claude", "compat"}};
    // "claude" exists but cannot make images, so it is treated like an unknown id and gives
    // "compat", the first that can.
    for (const auto& c : cases) EXPECT_EQ(imageModelProfile(profiles, c.wanted)->id, c.chosen) << c.wanted;
    EXPECT_FALSE(imageModelProfile({listed("claude", "Anthropic")}, "claude"));
    EXPECT_FALSE(imageModelProfile({}, ""));
}
