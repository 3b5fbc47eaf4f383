/*
 * Drives the AI model panel's logic without its widgets: choosing, adding and editing model
 * profiles, and moving API keys between the field and the keyring. Edits go through the model into
 * the shared builder state and the defaults, while keys travel through KeyStore, which caches them
 * and asks an in-memory keyring on a background thread. A test therefore has to settle before it
 * looks at a key that was read or written. The keyring can be made to fail, hold its answers or
 * prompt, which gives the late and refused cases. The last test covers the cost and name texts.
 */
#include "builder/output/panels/AIModelPanelModel.h"

#include "ai/AIModelProfileStore.h"
#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "core/NotificationCenter.h"
#include "support/LockedKeyField.h"
#include "support/TestTime.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace nubo;

namespace {

// Name and model are derived from the id, so "b" gives "Profile b" and "model-b". Rates left out
// stay unset, which is not the same as zero.
CollectionAIModelProfile profile(const char* id, const char* account, std::optional<double> in = {},
                                 std::optional<double> out = {}) {
    return {.id = id, .name = QStringLiteral("Profile ") + id, .provider = "OpenAI", .model = QStringLiteral("model-") + id,
            .keyAccount = account, .inputRateUSD = in, .outputRateUSD = out};
}

class AIModelPanelModelTest : public ::testing::Test {
protected:
    // KeyStore's backend and cache are shared by the whole process, so each test installs its own
    // keyring and drops whatever an earlier test left in the cache.
    AIModelPanelModelTest() {
        KeyStore::setBackend(&keyring);
        KeyStore::resetCache();
        state.edit([](BuilderEditorValues& v) {
            // Profiles a and c share one account, so a key stored for one is also the key of the
            // other.
            v.modelProfiles = {profile("a", "acct.a"), profile("b", "acct.b"), profile("c", "acct.a")};
            v.selectedModelProfileID = "a";
        });
    }
    // The backend is taken out here because the keyring member is destroyed right after this body,
    // and KeyStore must not keep a pointer to it.
    ~AIModelPanelModelTest() override {
        KeyStore::setBackend(nullptr);
        KeyStore::resetCache();
    }
    const BuilderEditorValues& values() const { return state.values(); }
    // Lets the keyring's thread finish and its answers arrive.
    static void settle() {
        // The order matters: first the background work ends, then the events it posted to this
        // thread are handled.
        KeyStore::waitForBackground();
        QCoreApplication::processEvents();
    }

    // Declared first, so it is destroyed last, after the state and the model that use it.
    MemorySecretStore keyring;
    Defaults defaults{QString()};
    AIUtilityBuilderState state{"Invoice", defaults, [] { return QList<Clip>(); }};
    AIModelPanelModel model{state};
};

}  // namespace

TEST_F(AIModelPanelModelTest, ChoosingAProfileShowsItsKeyAndNeverWritesItBack) {
    keyring.items.insert("acct.b", "sk-b");
    model.selectProfile("b");
    settle();
    EXPECT_EQ(values().apiKey, "sk-b");
    EXPECT_EQ(values().model, "model-b");
    // A selection is written under several keys in the defaults, and they must agree with the
    // state.
    EXPECT_EQ(defaults.stringValue("wexaSelectedAIModelProfile"), "b");
    EXPECT_EQ(defaults.stringValue("wexaCollectionSelectedProfile"), "b");
    EXPECT_EQ(defaults.stringValue("wexaCollectionModel"), "model-b");
    // Filling the field from the keyring is not an edit, so nothing waits to be written back.
    EXPECT_FALSE(model.hasPendingKey());

    // Profiles sharing an account share its key; an empty account empties the field.
    keyring.items.insert("acct.a", "sk-shared");
    model.selectProfile("c");
    settle();
    EXPECT_EQ(values().apiKey, "sk-shared");
    keyring.items.remove("acct.a");
    // The item was removed behind KeyStore's back; without this reset the cached "sk-shared" could
    // still be shown.
    KeyStore::resetCache();
    model.selectProfile("a");
    settle();
    EXPECT_EQ(values().apiKey, "");
    EXPECT_FALSE(model.hasPendingKey());

    // An id no profile has changes nothing.
    model.selectProfile("gone");
    EXPECT_EQ(values().selectedModelProfileID, "a");
    EXPECT_EQ(defaults.stringValue("wexaSelectedAIModelProfile"), "a");
}

TEST_F(AIModelPanelModelTest, AKeyringThatCannotBeReadKeepsItsKey) {
    keyring.items.insert("openai", "sk-starter");
    keyring.items.insert("acct.b", "sk-b");
    // From here reads fail. An empty field now means that the key is unknown, not that there is
    // none, and it must not be stored as a deletion.
    keyring.failing = true;
    state.loadConfiguration();
    settle();
    EXPECT_EQ(values().apiKey, "");
    EXPECT_EQ(values().status, "Could not read the API key from the system keyring.");
    // Profile b is added after the load so that the selection below finds it, and the status is
    // cleared so that the second message is known to be new.
    state.edit([](BuilderEditorValues& v) {
        v.modelProfiles << profile("b", "acct.b");
        v.status.clear();
    });
    model.selectProfile("b");
    settle();
    EXPECT_EQ(values().apiKey, "");
    EXPECT_EQ(values().status, "Could not read the API key from the system keyring.");
    keyring.failing = false;
    model.storePendingKey();
    // Waits past the typing delay, so that a write wrongly scheduled by the failed read would have
    // happened before the keys are checked.
    QTest::qWait(AIModelPanelModel::keyStoreDelayMs + 100);
    settle();
    EXPECT_EQ(keyring.items.value("acct.b"), "sk-b");
    EXPECT_EQ(keyring.items.value("openai"), "sk-starter");
}

TEST_F(AIModelPanelModelTest, TypedKeysReachTheKeyringOnceTypingPauses) {
    // The edits follow each other without a pause, so only the last text is written; right after
    // the loop the keyring still has nothing.
    for (const auto* typed : {"s", "sk", "sk-1"}) model.editAPIKey(typed);
    EXPECT_EQ(values().apiKey, "sk-1");
    EXPECT_FALSE(keyring.items.contains("acct.a"));
    // The revision goes up when the keyring has answered a write, which makes it the sign to wait
    // for.
    EXPECT_TRUE(nubo::test::waitFor([&] { return values().storedKeyRevision > 0; }, 2000));
    EXPECT_EQ(keyring.items.value("acct.a"), "sk-1");

    // Choosing another profile first stores what was typed for the previous one.
    model.editAPIKey("sk-2");
    model.selectProfile("b");
    settle();
    // The key goes to the account it was typed for, although profile b is already selected when it
    // is written.
    EXPECT_EQ(keyring.items.value("acct.a"), "sk-2");
    EXPECT_EQ(values().apiKey, "");

    // Clearing the field deletes the key; a refused write says so.
    model.selectProfile("a");
    settle();
    model.editAPIKey("");
    // Stores at once instead of waiting for the typing delay.
    model.storePendingKey();
    settle();
    EXPECT_FALSE(keyring.items.contains("acct.a"));
    keyring.failing = true;
    model.editAPIKey("sk-3");
    model.storePendingKey();
    settle();
    EXPECT_EQ(values().status, "Could not save the API key to the system keyring.");
    // A refused key stays in the field, so nothing typed is lost.
    EXPECT_EQ(values().apiKey, "sk-3");

    // A later key the keyring took takes the refusal back, and only the refusal.
    keyring.failing = false;
    model.editAPIKey("sk-4");
    model.storePendingKey();
    settle();
    EXPECT_EQ(keyring.items.value("acct.a"), "sk-4");
    EXPECT_EQ(values().status, "");
    // A message from elsewhere must outlive a successful store; only the keyring's own refusal is
    // cleared by it.
    state.setStatus("Output generated.");
    model.editAPIKey("sk-5");
    model.storePendingKey();
    settle();
    EXPECT_EQ(values().status, "Output generated.");
}

// Typing paused more than once while the unlock prompt was open: one prompt,
// one answer to the panel, and only the next edit asks again.
TEST_F(AIModelPanelModelTest, AKeyTypedBehindACancelledUnlockPromptIsAskedForOnce) {
    // Each piece is added to the text so far, as a field reports its whole content: "sk", "sk-li",
    // "sk-live". Storing after each one stands for a pause in typing.
    QString typed;
    test::LockedKeyField field(keyring, [&](const QString& piece) {
        model.editAPIKey(typed += piece);
        model.storePendingKey();
    });
    // Taken before typing so that the test counts only the answers that follow.
    const int revision = values().storedKeyRevision;

    ASSERT_TRUE(field.typeAndCancel({"sk", "-li", "ve"}));
    EXPECT_EQ(keyring.prompts, 1);
    // Three stores ended in a single answer, the cancelled one.
    EXPECT_EQ(values().storedKeyRevision, revision + 1);
    EXPECT_EQ(values().status, "Could not save the API key to the system keyring.");
    EXPECT_EQ(values().apiKey, "sk-live");
    EXPECT_FALSE(keyring.items.contains("acct.a"));

    ASSERT_TRUE(field.typeAndUnlock("-2"));
    // The next edit asks once more, and what is stored is the full text, not only the new piece.
    EXPECT_EQ(keyring.prompts, 2);
    EXPECT_EQ(keyring.items.value("acct.a"), "sk-live-2");
}

TEST_F(AIModelPanelModelTest, AKeyStillOnItsWayNeverReplacesANewerChoice) {
    keyring.items.insert("acct.a", "sk-a");
    keyring.items.insert("acct.b", "sk-b");
    struct Case {
        const char* name;
        // Runs while the read of profile b's key is held back; "shown" is what the field must hold
        // after that read has come in late.
        std::function<void(AIModelPanelModel&)> meanwhile;
        const char* shown;
    };
    const Case cases[] = {
        {"typed", [](AIModelPanelModel& m) { m.editAPIKey("sk-typed"); }, "sk-typed"},
        {"added", [](AIModelPanelModel& m) { m.addProfile(profile("n", "acct.n"), "sk-n"); }, "sk-n"},
        {"chosen again", [](AIModelPanelModel& m) { m.selectProfile("a"); }, "sk-a"},
    };
    for (const auto& c : cases) {
        // With the key still cached, choosing b would not need the keyring and there would be no
        // late answer to test.
        KeyStore::resetCache();
        keyring.hold();
        model.selectProfile("b");
        EXPECT_TRUE(values().apiKeyLoading) << c.name;
        EXPECT_EQ(values().apiKey, "") << c.name;
        // The read has to be under way before the newer choice is made, or the case would not test
        // a late answer.
        ASSERT_TRUE(test::waitFor([&] { return keyring.waiting > 0; })) << c.name;
        c.meanwhile(model);
        keyring.release();
        settle();
        // Writes a typed key now, so that nothing is pending when the next round starts. The first
        // round leaves "sk-typed" in acct.b, so that is what a late answer would show in the later
        // rounds.
        model.storePendingKey();
        settle();
        EXPECT_FALSE(values().apiKeyLoading) << c.name;
        EXPECT_EQ(values().apiKey, c.shown) << c.name;
    }
}

TEST_F(AIModelPanelModelTest, ModelIdEditsChangeTheSharedLibraryOnly) {
    // The trailing blank is kept on purpose here: the id is stored just as it is typed.
    ASSERT_TRUE(model.editModelID("gpt-custom "));
    EXPECT_EQ(values().modelProfiles.at(0).model, "gpt-custom ");
    EXPECT_EQ(values().model, "gpt-4.1-mini");   // the working model follows the next selection
    EXPECT_EQ(defaults.stringValue("wexaCollectionModel"), "gpt-custom ");
    // Reads the list back from the defaults to show that the edit was saved and not only held in
    // the state.
    const auto stored = AIModelProfileStore::storedList(defaults, AIModelProfileStore::key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at(0).model, "gpt-custom ");

    // With no profile left there is nothing to edit: the call returns false and the stored model
    // stays.
    state.edit([](BuilderEditorValues& v) { v.modelProfiles.clear(); });
    EXPECT_FALSE(model.editModelID("dropped"));
    EXPECT_EQ(defaults.stringValue("wexaCollectionModel"), "gpt-custom ");
}

TEST_F(AIModelPanelModelTest, AddedProfilesBecomeTheSelectionWithTheirKey) {
    // This key is still unsaved when the profile is added. It must reach acct.a and not the new
    // profile's account.
    model.editAPIKey("sk-waiting");
    const auto added = profile("new", "wexa.collection.profile.new");
    EXPECT_EQ(model.addProfile(added, "sk-new"), "");
    settle();
    EXPECT_EQ(keyring.items.value("acct.a"), "sk-waiting");
    EXPECT_EQ(keyring.items.value("wexa.collection.profile.new"), "sk-new");
    EXPECT_EQ(values().modelProfiles.last(), added);
    EXPECT_EQ(values().selectedModelProfileID, "new");
    EXPECT_EQ(values().apiKey, "sk-new");
    EXPECT_EQ(values().model, "model-new");
    EXPECT_EQ(defaults.stringValue("wexaCollectionSelectedProfile"), "new");
    EXPECT_EQ(defaults.stringValue("wexaCollectionModel"), "model-new");
}

TEST_F(AIModelPanelModelTest, ManagingTheConfigurationOpensItsSectionWithoutAnAddress) {
    QList<Notification> seen;
    NotificationCenter::shared().observe(notifications::wexaOpenAPIConfiguration, &model,
                                         [&](const Notification& n) { seen << n; });
    AIModelPanelModel::openAPIConfiguration();
    // Lets a notification that arrives through the event queue reach the observer before the count
    // is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().userInfo.isEmpty());
    EXPECT_FALSE(seen.first().object.isValid());
}

TEST(ModelCostLine, EstimatesFromThePromptLengthInTheCLocale) {
    // German writes a decimal comma, so a text built with the default locale would read "$0,0102"
    // and fail.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        std::optional<double> in, out;
        qsizetype characters;
        const char* text;
    };
    // Four characters count as one token, rounded up, and rates are per million tokens. For 400
    // characters at 2 and 10: 100 tokens cost 0.0002, the 1,000 assumed output tokens cost 0.01,
    // together 0.0102. Five characters make two tokens, so the price doubles from 0.0100 to
    // 0.0200. If either rate is unset there is no estimate.
    const Case cases[] = {
        {2, 10, 400, "Approx. API cost ~ $0.0102"},
        {10'000, 0, 0, "Approx. API cost ~ $0.0100"},   // no prompt still counts one token
        {10'000, 0, 4, "Approx. API cost ~ $0.0100"},
        {10'000, 0, 5, "Approx. API cost ~ $0.0200"},
        {0.4, 1.6, 1'000'000, "Approx. API cost ~ $0.1016"},
        {std::nullopt, 10, 400, "Cost depends on this provider\u2019s rates"},
        {2, std::nullopt, 400, "Cost depends on this provider\u2019s rates"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modelCostText(profile("p", "acct", c.in, c.out), c.characters), QString::fromUtf8(c.text))
            << c.characters;
    // The default locale holds for the whole process, so it is set back for the tests that follow.
    // The checks above do not stop the test, so this line is reached even when one fails.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    EXPECT_EQ(modelCostTooltip(profile("p", "acct")),
              "Rough estimate from prompt length plus 1,000 assumed output tokens. Actual input/output, images, tools, "
              "caching, and provider rates change the final charge. Provider pricing varies. Open the provider "
              "billing page for current rates.");
    EXPECT_EQ(modelEntryText(CollectionAIModelProfile::starter()), "GPT-4.1 Mini \u00B7 OpenAI");
    // A turned name is set apart, so it turns neither the dot nor the provider after it.
    CollectionAIModelProfile turned = profile("t", "acct");
    // U+202E turns the text after it right to left. The name is enclosed in the isolate marks
    // U+2068 and U+2069, which end its effect; the plain name above gets no marks.
    turned.name = QStringLiteral("\u202Eledom");
    EXPECT_EQ(modelEntryText(turned), "\u2068\u202Eledom\u2069 \u00B7 OpenAI");
}
