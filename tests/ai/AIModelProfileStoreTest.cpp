/*
 * Loads profile lists through AIModelProfileStore from an in-memory Defaults and compares two
 * things: the list that comes back and the bytes left in the settings afterwards. The tests plant
 * bytes under the store's key or its legacy key, call load, and expect the stored rows first,
 * followed by the built-in rows whose ids were not among them. Loading also writes, so damaged
 * input is checked for a backup copy beside the repaired list.
 */
#include "ai/AIModelProfileStore.h"
#include "core/Defaults.h"
#include "support/ProfileLists.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace nubo {
namespace {

CollectionAIModelProfile userProfile(const QString& id, const QString& model = QStringLiteral("my-model")) {
    return {id, "Mine " + id, "OpenAI-compatible", model, "wexa.collection.profile." + id,
            QStringLiteral("https://llm.example.com/v1"), {}, {}, {}};
}

using test::encoded;
using test::ids;

QStringList builtInIds() { return ids(CollectionAIModelProfile::curated()); }

class AIModelProfileStoreTest : public ::testing::Test {
protected:
    Defaults defaults;   // in memory
};

TEST_F(AIModelProfileStoreTest, EmptyDefaultsGiveTheBuiltInRowsAndStoreThem) {
    const auto list = AIModelProfileStore::load(defaults);
    EXPECT_EQ(list, CollectionAIModelProfile::curated());
    EXPECT_EQ(defaults.bytesValue(AIModelProfileStore::key), encoded(list));
    EXPECT_FALSE(defaults.contains(AIModelProfileStore::backupKey));
}

TEST_F(AIModelProfileStoreTest, UnreadableValueFallsBackToTheLegacyListAndIsKept) {
    // These bytes are no JSON array, so load gives up the whole value and turns to the legacy key;
    // the bytes themselves are kept under the backup key.
    defaults.setBytes(AIModelProfileStore::key, "not a profile array");
    defaults.setBytes(AIModelProfileStore::legacyKey, encoded({userProfile("A"), userProfile("B")}));

    const auto list = AIModelProfileStore::load(defaults);
    EXPECT_EQ(ids(list), QStringList({"A", "B"}) + builtInIds());
    EXPECT_EQ(defaults.bytesValue(AIModelProfileStore::key), encoded(list));
    EXPECT_EQ(defaults.bytesValue(AIModelProfileStore::backupKey), QByteArray("not a profile array"));
    EXPECT_EQ(defaults.bytesValue(AIModelProfileStore::legacyKey), encoded({userProfile("A"), userProfile("B")}));
}

TEST_F(AIModelProfileStoreTest, OneMalformedElementCostsOnlyThatElement) {
    // The middle object has an id and nothing else, so it cannot become a profile; B behind it
    // shows that reading goes on after a bad element.
    QJsonArray array{toJson(userProfile("A")), QJsonObject{{"id", "broken"}}, toJson(userProfile("B"))};
    const QByteArray stored = QJsonDocument(array).toJson(QJsonDocument::Compact);
    defaults.setBytes(AIModelProfileStore::key, stored);

    EXPECT_EQ(ids(AIModelProfileStore::load(defaults)), QStringList({"A", "B"}) + builtInIds());
    EXPECT_EQ(defaults.bytesValue(AIModelProfileStore::backupKey), stored);

    // A second bad value never overwrites the first backup.
    defaults.setBytes(AIModelProfileStore::key, "[1]");
    // [1] is a JSON array, but its one element is no object. The first backup place is taken, so
    // these bytes go under the same key with -2 added.
    AIModelProfileStore::load(defaults);
    EXPECT_EQ(defaults.bytesValue(AIModelProfileStore::backupKey), stored);
    EXPECT_EQ(defaults.bytesValue(AIModelProfileStore::backupKey + "-2"), QByteArray("[1]"));
}

TEST_F(AIModelProfileStoreTest, StoredBuiltInRowsStayAsStoredAndMissingOnesAreAppended) {
    // Row 6 has to be anthropic-sonnet, which the count at the end looks for.
    auto sonnet = CollectionAIModelProfile::curated()[6];
    sonnet.name = "My Sonnet";
    defaults.setBytes(AIModelProfileStore::key, encoded({sonnet, userProfile("U")}));

    const auto list = AIModelProfileStore::load(defaults);
    // Two stored rows and the eight built-in ones not stored: 2 + 9 - 1 = 10.
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list[0], sonnet);
    EXPECT_EQ(list[1].id, "U");
    EXPECT_EQ(list[2].id, "openai-default");
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](auto& p) { return p.id == "anthropic-sonnet"; }), 1);
}

TEST_F(AIModelProfileStoreTest, RetiredModelIdsAreMigratedExactly) {
    struct Case { const char* model; const char* newModel; const char* newName; };
    // The last case begins with a retired id but is not equal to it, so neither model nor name
    // changes.
    const Case cases[] = {
        {"claude-3-7-sonnet-20250219", "claude-sonnet-5-5", "Claude Sonnet 5.5"},
        {"claude-3-7-sonnet-latest", "claude-sonnet-5-5", "Claude Sonnet 5.5"},
        {"gemini-2.0-flash", "gemini-3.8-flash", "Gemini 3.8 Flash"},
        {"gemini-2.0-flash-lite", "gemini-3.8-flash", "Gemini 3.8 Flash"},
        {"gemini-2.0-flash-001", "gemini-2.0-flash-001", "Mine U"},
    };
    for (const auto& c : cases) {
        const auto stored = userProfile("U", c.model);
        defaults.setBytes(AIModelProfileStore::key, encoded({stored}));
        const auto migrated = AIModelProfileStore::load(defaults).front();
        EXPECT_EQ(migrated.model, c.newModel) << c.model;
        EXPECT_EQ(migrated.name, c.newName) << c.model;
        EXPECT_EQ(migrated.keyAccount, stored.keyAccount);
        EXPECT_EQ(migrated.baseURL, stored.baseURL);
    }
}

TEST_F(AIModelProfileStoreTest, SaveReplacesTheWholeList) {
    AIModelProfileStore::save({userProfile("X")}, defaults);
    // The saved bytes hold X alone; the built-in rows come back with the next load.
    EXPECT_EQ(defaults.bytesValue(AIModelProfileStore::key), encoded({userProfile("X")}));
    EXPECT_EQ(ids(AIModelProfileStore::load(defaults)), QStringList({"X"}) + builtInIds());
}

}  // namespace
}  // namespace nubo
