/*
 * Exercises the builder's model without any widgets: its profiles, API keys, inputs, saved drafts,
 * research runs, and the handing over of drafts to be added or published. The fixture gives it
 * settings held in memory, an in-memory keyring that can be made to fail or wait, and a local
 * provider server. Keyring answers come from another thread, so tests call settle() before reading
 * their effect. Saves are answered through a Done callback that takes an error text, empty for
 * success, and tests may hold that callback back to look at the state in between. Several tests
 * build a second model on the same settings to see what was really stored.
 */
#include "collection_builder/CollectionBuilderModel.h"

#include "ai/AIModelProfileStore.h"
#include "ai/APIKeyText.h"
#include "ai/support/FakeProviderServer.h"
#include "ai/support/ProfileLists.h"
#include "core/AtomicFile.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "core/UnsavedFiles.h"
#include "core/support/FileSizeLimit.h"
#include "support/LockedKeyField.h"
#include "support/TestTime.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>

#include <gtest/gtest.h>

namespace nubo {
namespace {

using test::FakeResponse;
using test::providerServer;

// Derives the name and model from the id, so custom(\"a\", \"acc-a\") is listed as \"Custom a\"
// with the model \"model-a\". The account names the keyring entry, and two profiles may share one.
CollectionAIModelProfile custom(const QString& id, const QString& account, const QString& provider = "OpenAI") {
    return {id, "Custom " + id, provider, "model-" + id, account, std::nullopt, {}, {}, {}};
}

using test::ids;
using test::encoded;

// What the model last handed over. A plain add leaves publishTitle and price as they were; calls
// counts adds and publishes together.
struct Saved {
    QList<Clip> clips;
    QString title;
    QString publishTitle;
    double price = -1;
    int calls = 0;
};

class CollectionBuilderModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        providerServer().reset();
        KeyStore::setBackend(&keyring);
        KeyStore::resetCache();
    }
    void TearDown() override {
        KeyStore::setBackend(nullptr);
        KeyStore::resetCache();
    }
    // Each call gives a new model on the same settings and keyring, so calling it again stands for
    // opening the builder another time. The callbacks refer to the fixture, which must outlive the
    // model.
    std::unique_ptr<CollectionBuilderModel> make() {
        return std::make_unique<CollectionBuilderModel>(
            defaults, "/tmp/attachments",
            [this](const QList<Clip>& clips, const QString& title, CollectionBuilderModel::Done done) {
                saved.clips = clips;
                saved.title = title;
                ++saved.calls;
                answer(std::move(done));
            },
            [this](const QList<Clip>& clips, const QString& title, const QString& publishTitle, double price,
                   CollectionBuilderModel::Done done) {
                // The whole record is replaced, so the old count is read and raised within the new
                // value before the assignment overwrites it.
                saved = {clips, title, publishTitle, price, saved.calls + 1};
                answer(std::move(done));
            });
    }
    // Lets the keyring's thread finish and its answers arrive.
    static void settle() {
        KeyStore::waitForBackground();
        QCoreApplication::processEvents();
    }
    // A timeout is recorded as a failure but returns only from this helper; the calling test
    // carries on with its next line.
    static void waitFor(const std::function<bool()>& done) { ASSERT_TRUE(nubo::test::waitFor(done, 10000)); }
    // Adds through the keyring and answers why it was not kept (empty when it was).
    static QString add(CollectionBuilderModel& model, const CollectionAIModelProfile& profile, const QString& key) {
        // Starts with a text the model never sends, so a callback that was not called differs from
        // one that reported success with an empty string.
        QString failure = QStringLiteral("no answer");
        model.addModel(profile, key, [&](const QString& why) { failure = why; });
        // The callback writes to a local variable, so its answer has to arrive before this
        // function returns.
        settle();
        return failure;
    }
    static QByteArray replyWith(const QString& text) {
        return QJsonDocument(QJsonObject{{"output_text", text}}).toJson(QJsonDocument::Compact);
    }
    // The entries carry no sources, unlike a full research reply, and still have to become drafts.
    static QString entries(int count) {
        QJsonArray list;
        for (int i = 1; i <= count; ++i)
            list.append(QJsonObject{{"name", QString("Term %1").arg(i)}, {"phrase", QString("Phrase %1").arg(i)}});
        return QJsonDocument(QJsonObject{{"shortcuts", list}}).toJson(QJsonDocument::Compact);
    }

    Defaults defaults;   // in memory
    MemorySecretStore keyring;
    Saved saved;
    // What the window answers to a save: empty when the shortcuts are on disk.
    void answer(CollectionBuilderModel::Done done) {
        // With holdAnswers set, the callback is kept so that a test can look at the model while
        // the write is pending and then finish it with any answer.
        if (holdAnswers) held << std::move(done);
        else done(refusal);
    }
    // Handed to every save that is not held; while it is empty, saves succeed.
    QString refusal;
    bool holdAnswers = false;   // the answers wait in `held`, as writes on their way
    QList<CollectionBuilderModel::Done> held;
};

TEST_F(CollectionBuilderModelTest, ShowingLoadsTheStoredProfilesAndSelectsTheWantedOne) {
    const QString starter = CollectionAIModelProfile::starter().id;
    {   // First start: the starter alone, selected, and the selection written.
        // A model name left in the settings is shown at construction, but appear() replaces it
        // with that of the selected profile, here the starter's \"gpt-4.1-mini\".
        defaults.setString("wexaCollectionModel", "gpt-4.1");
        auto model = make();
        EXPECT_EQ(model->model(), "gpt-4.1");
        model->appear();
        settle();
        EXPECT_EQ(ids(model->profiles()), QStringList{starter});
        EXPECT_EQ(model->model(), "gpt-4.1-mini");
        EXPECT_EQ(defaults.stringValue("wexaCollectionModel"), "gpt-4.1-mini");
        EXPECT_EQ(defaults.stringValue("wexaSelectedAIModelProfile"), starter);
        EXPECT_EQ(defaults.stringValue("wexaCollectionSelectedProfile"), starter);
    }
    {   // Only the older key holds a list: it is shown after the starter and copied.
        Defaults fresh;
        defaults.remove("wexaSelectedAIModelProfile");
        defaults.remove("wexaCollectionSelectedProfile");
        // A list that cannot be parsed counts as none, which is what makes the model turn to the
        // older key.
        defaults.setBytes(AIModelProfileStore::key, "not json");
        defaults.setBytes(AIModelProfileStore::legacyKey, encoded({custom("a", "acc-a"), custom("b", "acc-b")}));
        defaults.setString("wexaCollectionSelectedProfile", "b");
        auto model = make();
        model->appear();
        settle();
        EXPECT_EQ(ids(model->profiles()), QStringList({starter, "a", "b"}));
        EXPECT_EQ(model->selectedProfileID(), "b");
        // The starter is put in front of the shown list only; the stored copy holds just the two
        // profiles that were read.
        EXPECT_EQ(ids(*AIModelProfileStore::storedList(defaults, AIModelProfileStore::key)), QStringList({"a", "b"}));
    }
    {   // The first key wins even when it names no profile: the first one is chosen.
        // Selection looks at the first key that has a value and does not go on to the second when
        // the id is unknown, so \"b\" is ignored although it is in the list.
        defaults.setString("wexaSelectedAIModelProfile", "gone");
        defaults.setString("wexaCollectionSelectedProfile", "b");
        auto model = make();
        model->appear();
        settle();
        EXPECT_EQ(model->selectedProfileID(), starter);
    }
    {   // An empty stored list shows the starter and stays empty.
        // \"[]\" is a valid list with nothing in it, so unlike the unreadable text above it is
        // used as it stands and not replaced.
        defaults.setBytes(AIModelProfileStore::key, "[]");
        auto model = make();
        model->appear();
        settle();
        EXPECT_EQ(ids(model->profiles()), QStringList{starter});
        EXPECT_EQ(defaults.bytesValue(AIModelProfileStore::key), QByteArray("[]"));
    }
}

TEST_F(CollectionBuilderModelTest, KeysAreLoadedShownAndStoredOnlyWhenTyped) {
    keyring.items.insert("openai", "sk-stored");
    auto model = make();
    model->appear();
    settle();
    EXPECT_EQ(model->apiKey(), "sk-stored");

    // Typing stores a moment after the last keystroke, cleaned.
    model->editAPIKey(" sk-new ");
    // Right after the edit the keyring still has the old key, as the write waits for a pause in
    // typing.
    EXPECT_EQ(keyring.items.value("openai"), "sk-stored");
    waitFor([&] {
        // The cache shows when the delayed write has been started, and settle() then waits for the
        // keyring itself to take it.
        const auto known = KeyStore::cached("openai");
        return known && known->value == "sk-new";
    });
    settle();
    EXPECT_EQ(keyring.items.value("openai"), "sk-new");
    // Clearing the field deletes the key; a profile switch stores at once.
    model->editAPIKey("");
    // Adding a profile selects it, and that switch flushes the pending edit of the former profile.
    // Its field was empty, so the entry \"openai\" is deleted, while the new profile starts
    // without a key.
    model->addModel(custom("x", "acc-x"), "");
    settle();
    EXPECT_FALSE(keyring.items.contains("openai"));
    EXPECT_EQ(model->selectedProfileID(), "x");
    EXPECT_EQ(model->apiKey(), "");

    // A keyring that cannot be read keeps its key and says so.
    keyring.items.insert("openai", "sk-kept");
    // The cache must go, or the read would be answered from memory and never reach the failing
    // keyring.
    KeyStore::resetCache();
    keyring.failing = true;
    model->selectProfile(model->profiles().first());
    settle();
    EXPECT_EQ(model->apiKey(), "");
    EXPECT_EQ(model->status(), "Could not read the API key from the system keyring.");
    EXPECT_TRUE(model->statusIsFailure());
    keyring.failing = false;
    // Waits past the write delay with a working keyring again. The field is empty because the read
    // failed, not because the user cleared it, so no late write may delete \"sk-kept\".
    QTest::qWait(CollectionBuilderModel::keyStoreDelayMs + 100);
    settle();
    EXPECT_EQ(keyring.items.value("openai"), "sk-kept");
}

TEST_F(CollectionBuilderModelTest, RemovingAProfileKeepsKeysOthersStillUse) {
    const CollectionAIModelProfile& builtIn = CollectionAIModelProfile::curated().at(1);
    keyring.items.insert(builtIn.keyAccount, "builtin-key");
    keyring.items.insert("acc-a", "a-key");
    keyring.items.insert("acc-shared", "shared-key");
    // The stored list has four profiles and no starter; the model adds the starter in front, which
    // makes the five counted below.
    defaults.setBytes(AIModelProfileStore::key,
                      encoded({builtIn, custom("a", "acc-a"), custom("s1", "acc-shared"), custom("s2", "acc-shared")}));
    defaults.setString("wexaSelectedAIModelProfile", "a");
    auto model = make();
    model->appear();
    settle();

    model->removeProfile(CollectionAIModelProfile::starter().id);   // refused
    EXPECT_EQ(model->profiles().size(), 5);
    // Profile s2 uses the same account, so the key has to survive the removal of s1.
    model->removeProfile("s1");
    settle();
    EXPECT_TRUE(keyring.items.contains("acc-shared"));
    EXPECT_EQ(model->selectedProfileID(), "a");
    model->removeProfile(builtIn.id);   // the shared store brings it back: its key stays
    settle();
    EXPECT_TRUE(keyring.items.contains(builtIn.keyAccount));
    model->removeProfile("a");           // the selected one: the first left is chosen
    settle();
    // No other profile uses this account, so its key leaves the keyring together with the profile.
    EXPECT_FALSE(keyring.items.contains("acc-a"));
    EXPECT_EQ(model->selectedProfileID(), CollectionAIModelProfile::starter().id);
    EXPECT_EQ(ids(*AIModelProfileStore::storedList(defaults, AIModelProfileStore::key)),
              QStringList({CollectionAIModelProfile::starter().id, "s2"}));
}

TEST_F(CollectionBuilderModelTest, InputsIdeasDictationAndDraft) {
    auto model = make();
    model->appear();
    settle();
    // The count is kept between 1 and 100: 0 becomes 1 and 500 becomes 100, and the second value
    // is what the draft stores further down.
    model->setRequestedCount(0);
    EXPECT_EQ(model->requestedCount(), 1);
    model->setRequestedCount(500);
    EXPECT_EQ(model->requestedCount(), 100);

    model->setPrefix("ACC");
    model->setSuffix(".e");
    // Applying an idea replaces the title, topic and prefix, so \"ACC\" is gone, but it leaves the
    // suffix the user had set.
    model->applyIdea(CollectionBuilderModel::ideas().at(1));
    EXPECT_EQ(model->title(), "Music Collection");
    EXPECT_TRUE(model->topic().startsWith("Research a curated music discovery collection."));
    EXPECT_EQ(model->prefix(), "");
    EXPECT_EQ(model->suffix(), ".e");

    model->setTopic("Focus on ");
    // The text present at the start is set aside and the topic emptied. Each dictated piece is
    // then the whole phrase so far, put after that text, so \"tax rules\" takes the place of
    // \"tax\" instead of following it.
    model->dictationStarted();
    EXPECT_EQ(model->topic(), "");
    model->dictationText("tax");
    model->dictationText("tax rules");
    EXPECT_EQ(model->topic(), "Focus on tax rules");

    model->setTitle("");
    model->setTopic("");
    model->setPrefix("");
    model->setSuffix("");
    // Empty fields are stored as empty strings and not left out, so reopening the draft can tell a
    // cleared title from one never saved.
    model->saveDraft();
    EXPECT_EQ(defaults.dictionary("wexaCollectionBuilderDraft"),
              QVariantMap({{"title", ""}, {"topic", ""}, {"prefix", ""}, {"suffix", ""}, {"count", qint64(100)},
                           {"model", CollectionAIModelProfile::starter().id}}));
    EXPECT_EQ(model->status(), "Collection draft saved on this computer.");
    EXPECT_FALSE(model->statusIsFailure());
}

// "Draft saved" was said while defaults.json was still to be written.
TEST_F(CollectionBuilderModelTest, ADraftIsSaidSavedOnlyOnceItIsInTheSettingsFile) {
    QTemporaryDir folder;
    Defaults onDisk(folder.filePath("defaults.json"));
    CollectionBuilderModel model(onDisk, "/tmp/attachments", [](auto&&...) { return QString(); },
                                 [](auto&&...) { return QString(); });
    {
        // While this object lives, a write to a file of any size fails with EFBIG. The block ends
        // its life, so the second save below can succeed.
        nubo::test::FileSizeLimit full(0);
        model.setTitle("Tax");
        model.saveDraft();
        // The write ends after saveDraft() has returned, so its outcome has to be waited for and
        // cannot be read at once.
        ASSERT_TRUE(nubo::test::waitFor([&] { return model.statusIsFailure(); })) << model.status().toStdString();
    }
    EXPECT_EQ(model.status(), onDisk.saveFailedMessage(qt_error_string(EFBIG)));
    // The failure does not stick: saving again writes the draft and replaces the warning.
    model.saveDraft();
    EXPECT_TRUE(nubo::test::waitFor([&] { return model.status() == "Collection draft saved on this computer."; }));
}

TEST_F(CollectionBuilderModelTest, ASavedDraftComesBackWhenTheBuilderOpensAgain) {
    QTemporaryDir folder;
    const QString file = folder.filePath("defaults.json");
    {
        // The settings and the model both end with this block, so what the second pair shows can
        // only have come from the file.
        Defaults stored(file);
        CollectionBuilderModel model(stored, "/tmp/attachments", {}, {});
        model.appear();
        settle();
        model.setTitle("Tax Terms");
        model.setTopic("Research tax terms.");
        model.setPrefix("TX");
        model.setSuffix(".t");
        model.setRequestedCount(7);
        model.saveDraft();
    }
    Defaults reread(file);
    CollectionBuilderModel model(reread, "/tmp/attachments", {}, {});
    // The spy has to be connected before appear(), since restoring the draft is what sends the
    // signal. It is sent once for the whole draft.
    QSignalSpy topics(&model, &CollectionBuilderModel::topicReplaced);
    model.appear();
    settle();
    EXPECT_EQ(model.title(), "Tax Terms");
    EXPECT_EQ(model.topic(), "Research tax terms.");
    EXPECT_EQ(model.prefix(), "TX");
    EXPECT_EQ(model.suffix(), ".t");
    EXPECT_EQ(model.requestedCount(), 7);
    EXPECT_EQ(topics.size(), 1);

    // A value of another type, or out of range, leaves its field alone or in range.
    defaults.setDictionary("wexaCollectionBuilderDraft", QVariantMap{{"title", true}, {"count", qint64(900)}});
    auto fresh = make();
    fresh->appear();
    settle();
    EXPECT_EQ(fresh->title(), "Accounting Standards");
    EXPECT_EQ(fresh->requestedCount(), 100);
}

TEST_F(CollectionBuilderModelTest, RefusedKeyringWritesAreReportedAndChangeNothing) {
    const QString starter = CollectionAIModelProfile::starter().name;
    auto model = make();
    model->appear();
    settle();
    keyring.failing = true;
    model->editAPIKey("sk-typed");
    // Stores the edit at once instead of waiting for the delay after typing.
    model->storePendingKey();
    settle();
    EXPECT_EQ(model->status(), "The API key of " + starter + " could not be stored in the system keyring.");
    EXPECT_TRUE(model->statusIsFailure());

    // The key is written first and the profile listed only when that worked, so a refusal leaves
    // the starter alone in the list.
    EXPECT_EQ(add(*model, custom("x", "acc-x"), "sk-x"),
              "Not saved: the API key of Custom x could not be stored in the system keyring.");
    EXPECT_EQ(model->profiles().size(), 1);

    keyring.failing = false;
    model->editAPIKey("sk-typed");
    model->storePendingKey();
    settle();
    EXPECT_EQ(keyring.items.value("openai"), "sk-typed");
    EXPECT_EQ(model->status(), "") << "the warning goes once the key is stored";

    // Blanks around a key are trimmed, but a line break within it is refused, and the message
    // blames the key and not the keyring.
    model->editAPIKey("sk-\nbroken");
    model->storePendingKey();
    settle();
    EXPECT_EQ(model->status(), "The API key was not saved: it contains line breaks or other control characters.");

    // A profile whose key cannot be deleted stays listed.
    ASSERT_EQ(add(*model, custom("y", "acc-y"), "sk-y"), "");
    // From here the keyring refuses deletions. Dropping the profile anyway would leave a key
    // behind with nothing in the list that points to it.
    keyring.failing = true;
    model->removeProfile("y");
    settle();
    EXPECT_EQ(model->status(), "Could not remove Custom y: its API key could not be deleted from the system keyring.");
    EXPECT_EQ(ids(model->profiles()), QStringList({CollectionAIModelProfile::starter().id, "y"}));
    keyring.failing = false;
}

// Typing paused more than once while the unlock prompt was open: one prompt,
// one refusal said, and only the next edit asks again.
TEST_F(CollectionBuilderModelTest, AKeyTypedBehindACancelledUnlockPromptIsAskedForOnce) {
    auto model = make();
    model->appear();
    settle();
    QString typed;
    test::LockedKeyField field(keyring, [&](const QString& piece) {
        // Each piece is added to what was typed before, so the model is given the whole field, as
        // an edit of a real one would: \"sk\", \"sk-li\", \"sk-live\".
        model->editAPIKey(typed += piece);
        model->storePendingKey();
    });
    // Taken before typing so that the number of status messages can be compared: three stored
    // edits behind one cancelled prompt must add one message, not three.
    const int said = model->statusCount();

    ASSERT_TRUE(field.typeAndCancel({"sk", "-li", "ve"}));
    EXPECT_EQ(keyring.prompts, 1);
    EXPECT_EQ(model->statusCount(), said + 1);
    EXPECT_TRUE(model->statusIsFailure());
    EXPECT_FALSE(keyring.items.contains("openai"));

    // The refusal does not lose the text: this edit asks a second time and stores all four pieces
    // as \"sk-live-2\".
    ASSERT_TRUE(field.typeAndUnlock("-2"));
    EXPECT_EQ(keyring.prompts, 2);
    EXPECT_EQ(keyring.items.value("openai"), "sk-live-2");
    EXPECT_EQ(model->status(), "");
}

// A keyring waiting for its unlock prompt holds nothing up: the list changes
// once it answers, and a builder closed meanwhile still keeps what it said yes to.
TEST_F(CollectionBuilderModelTest, ProfilesChangeOnlyOnceTheKeyringAnswers) {
    auto model = make();
    model->appear();
    settle();
    keyring.hold();
    QString failure = QStringLiteral("no answer");
    model->addModel(custom("x", "acc-x"), "sk-x", [&](const QString& why) { failure = why; });
    // Gives a premature answer the chance to arrive, so that the unchanged list below shows the
    // model is really waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(failure, "no answer");
    EXPECT_EQ(ids(model->profiles()), QStringList({CollectionAIModelProfile::starter().id}));
    keyring.release();
    settle();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ids(model->profiles()), QStringList({CollectionAIModelProfile::starter().id, "x"}));
    EXPECT_EQ(keyring.items.value("acc-x"), "sk-x");

    keyring.hold();
    model->removeProfile("x");
    EXPECT_EQ(model->status(), keyDeletingText);
    // The list still has both profiles, so the row can be clicked again; a second removal must not
    // be queued for the same profile.
    model->removeProfile("x");   // a second click while the first waits does nothing
    EXPECT_EQ(model->profiles().size(), 2);
    keyring.release();
    settle();
    EXPECT_EQ(ids(model->profiles()), QStringList({CollectionAIModelProfile::starter().id}));
    EXPECT_EQ(model->status(), "");
    EXPECT_FALSE(keyring.items.contains("acc-x"));

    // Closed while the keyring waits: the answer still reaches the stored list.
    model->addModel(custom("y", "acc-y"), "sk-y");
    settle();
    keyring.hold();
    model->addModel(custom("z", "acc-z"), "sk-z");
    model->removeProfile("y");
    // The model is destroyed with an add and a removal still waiting. Their answers must work on
    // the settings without touching the model that asked.
    model.reset();
    keyring.release();
    settle();
    const QStringList stored = ids(*AIModelProfileStore::storedList(defaults, AIModelProfileStore::key));
    EXPECT_TRUE(stored.contains("z") && !stored.contains("y")) << stored.join(' ').toStdString();
    EXPECT_EQ(keyring.items.value("acc-z"), "sk-z");
    EXPECT_FALSE(keyring.items.contains("acc-y"));
}

// API configuration changes the same stored list while the builder waits for
// the keyring: the late answer changes the list as it is then, not the copy
// the builder read when it was shown.
TEST_F(CollectionBuilderModelTest, ALateKeyringAnswerKeepsWhatChangedElsewhereMeanwhile) {
    const QString starter = CollectionAIModelProfile::starter().id;
    const auto storedIDs = [&] { return ids(*AIModelProfileStore::storedList(defaults, AIModelProfileStore::key)); };
    // Stands for another page editing the list: it writes to the stored settings directly and
    // tells the model nothing.
    const auto changeElsewhere = [&](const QString& added, const QString& removed) {
        QList<CollectionAIModelProfile> list = *AIModelProfileStore::storedList(defaults, AIModelProfileStore::key);
        list.removeIf([&](const auto& p) { return p.id == removed; });
        list.append(custom(added, "acc-" + added));
        AIModelProfileStore::save(list, defaults);
    };
    defaults.setBytes(AIModelProfileStore::key,
                      encoded({CollectionAIModelProfile::starter(), custom("a", "acc-a"), custom("b", "acc-b")}));
    auto model = make();
    model->appear();
    settle();

    keyring.hold();
    model->addModel(custom("x", "acc-x"), "sk-x");
    changeElsewhere("e1", "a");
    keyring.release();
    settle();
    // The list began as starter, a, b. The other page removed a and appended e1 while the key was
    // being written, and the late answer then appended x. Writing back the model's own copy would
    // have brought a back and lost e1.
    EXPECT_EQ(storedIDs(), QStringList({starter, "b", "e1", "x"}));
    EXPECT_EQ(ids(model->profiles()), storedIDs());

    keyring.hold();
    model->removeProfile("x");
    changeElsewhere("e2", "b");
    keyring.release();
    settle();
    // The same for a removal: b goes and e2 is appended while x waits to be deleted, then only x
    // is taken out of starter, e1, x, e2.
    EXPECT_EQ(storedIDs(), QStringList({starter, "e1", "e2"}));
    EXPECT_EQ(ids(model->profiles()), storedIDs());
}

TEST_F(CollectionBuilderModelTest, ButtonsFollowKeyNamePromptAndRuns) {
    auto model = make();
    model->appear();
    settle();
    // A topic made of blanks and line breaks counts as empty for both buttons.
    model->setTopic(" \n ");
    EXPECT_FALSE(model->canEnhance());
    EXPECT_FALSE(model->canCreate());
    model->editAPIKey(" ");
    model->setTopic("Prompt");
    EXPECT_TRUE(model->canEnhance());   // a blank key passes; the request says why it fails
    EXPECT_TRUE(model->canCreate());
    // A blank title stops only the creation of a collection.
    model->setTitle("   ");
    EXPECT_FALSE(model->canCreate());
}

TEST_F(CollectionBuilderModelTest, ARunReplacesDraftsOnlyWhenItYieldsSome) {
    keyring.items.insert("openai", "sk-run");
    auto model = make();
    model->appear();
    settle();
    model->setTopic("Tax terms");
    model->setRequestedCount(5);

    // The provider gives three entries where five were asked for. A short reply is still a
    // success, and the status names both numbers.
    providerServer().handler = [](const test::RecordedRequest&) { return FakeResponse::json(replyWith(entries(3))); };
    model->generateCollection();
    EXPECT_TRUE(model->busy());
    EXPECT_EQ(model->status(), "GPT-4.1 Mini is researching up to 5 shortcuts\u2026");
    waitFor([&] { return !model->busy(); });
    ASSERT_EQ(model->drafts().size(), 3);
    EXPECT_EQ(model->status(),
              "Research draft ready \u00B7 3 of 5 shortcuts. Review and edit before adding or publishing.");
    // The server was reset in SetUp, so its first recorded request is the one this run sent. The
    // title and topic are both put into the prompt, along with the requested count.
    const QJsonObject sent = providerServer().requests.first().json();
    EXPECT_TRUE(sent["input"].toString().startsWith(
        "Use web search to research this requested collection: Accounting Standards. Request details: Tax terms\n"
        "Create exactly 5 distinct, useful shortcut entries."));

    // A failed run and an empty one keep the drafts under review.
    providerServer().handler = [](const test::RecordedRequest&) { return FakeResponse(429, R"({"error":"Slow down"})"); };
    model->generateCollection();
    waitFor([&] { return !model->busy(); });
    EXPECT_EQ(model->status(), "Could not create the collection: OpenAI error: Slow down");
    EXPECT_EQ(model->drafts().size(), 3);
    // The request succeeds, but its text holds no list of shortcuts, so there is nothing that
    // could replace the three drafts.
    providerServer().handler = [](const test::RecordedRequest&) { return FakeResponse::json(replyWith("Sorry.")); };
    model->generateCollection();
    waitFor([&] { return !model->busy(); });
    EXPECT_EQ(model->drafts().size(), 3);

    // A rewrite replaces the prompt, or says why not.
    providerServer().handler = [](const test::RecordedRequest&) { return FakeResponse::json(replyWith("  Better  ")); };
    model->improvePrompt();
    EXPECT_TRUE(model->polishing());
    waitFor([&] { return !model->polishing(); });
    EXPECT_EQ(model->topic(), "Better");
    EXPECT_EQ(model->status(), "Prompt improved. Review or edit it before generating.");
    // The rewrite is sent without any tools; it works on the prompt's wording alone and, unlike a
    // collection run, does not ask for a web search.
    EXPECT_FALSE(providerServer().requests.last().json().contains("tools"));
    // The reply is trimmed before it is judged, so a single blank counts as empty and the earlier
    // prompt stays.
    providerServer().handler = [](const test::RecordedRequest&) { return FakeResponse::json(replyWith(" ")); };
    model->improvePrompt();
    waitFor([&] { return !model->polishing(); });
    EXPECT_EQ(model->topic(), "Better");
    EXPECT_EQ(model->status(), "The model returned an empty prompt.");
}

TEST_F(CollectionBuilderModelTest, ReviewSavesAndPublishesOnlyWhatCanBeTyped) {
    auto model = make();
    model->appear();
    settle();
    keyring.items.insert("openai", "sk");
    providerServer().handler = [](const test::RecordedRequest&) { return FakeResponse::json(replyWith(entries(3))); };
    // The keyring entry was added after the model had loaded its key, so the key is typed in here
    // as well for the run to use.
    model->editAPIKey("sk");
    model->setTopic("x");
    model->generateCollection();
    waitFor([&] { return !model->busy(); });
    ASSERT_EQ(model->drafts().size(), 3);

    // A save the window refused is no "Added".
    refusal = "Could not save shortcuts: the library is still loading.";
    model->addToMyShortcuts();
    EXPECT_EQ(model->status(), refusal);
    EXPECT_TRUE(model->statusIsFailure());
    // Publishing goes through the same kind of answer, so a refusal must reach the status on this
    // path too.
    model->requestPublish();
    model->answerPublish(true);
    EXPECT_EQ(model->status(), refusal);
    refusal.clear();
    // The refused attempts were recorded as calls as well; the counts below start again from zero.
    saved = {};

    model->addToMyShortcuts();
    EXPECT_EQ(saved.calls, 1);
    EXPECT_EQ(saved.title, "Accounting Standards");
    EXPECT_EQ(saved.clips.size(), 3);
    EXPECT_EQ(model->status(), "Added 3 shortcuts to Accounting Standards.");

    model->setDraftShortcut(0, "Vat-Rate 2");
    EXPECT_EQ(model->drafts()[0].shortcut, "VatRate2");
    // The slash is dropped, which leaves a lone dot. One draft with an unusable code holds back
    // the whole set, the two good ones included.
    model->setDraftShortcut(1, "./");
    EXPECT_FALSE(model->canAdd());   // "/." would be stored
    EXPECT_FALSE(model->canPublish());
    model->setDraftShortcut(1, "ok.e");
    model->setTitle("  ");
    EXPECT_FALSE(model->canAdd());
    // Called although the button would be disabled: the model checks for itself and hands nothing
    // over, so the count stays at 1.
    model->addToMyShortcuts();
    EXPECT_EQ(saved.calls, 1);
    model->setTitle("Accounting Standards");

    // The field takes a plain number; with a currency sign in front the price cannot be read and
    // publishing is off.
    model->setPrice("\u20B999");
    EXPECT_FALSE(model->canPublish());
    model->setPrice("250");
    // Publishing takes two steps: the request only opens the confirmation, and the drafts are
    // handed over when it is answered with yes.
    model->requestPublish();
    EXPECT_TRUE(model->confirmPublish());
    model->answerPublish(true);
    EXPECT_FALSE(model->confirmPublish());
    EXPECT_EQ(saved.calls, 2);
    EXPECT_EQ(saved.publishTitle, "Accounting Standards \u00B7 AI collection");
    EXPECT_EQ(saved.price, 250.0);

    model->deleteDraft(model->drafts()[2].id);
    EXPECT_EQ(model->drafts().size(), 2);
    EXPECT_EQ(model->previewCaption(), "Showing 5 of 2 generated");
    model->discardDrafts();
    EXPECT_EQ(model->status(), "Drafts cleared.");
    EXPECT_EQ(model->previewRows().first().code, "ACC01");
    EXPECT_EQ(model->previewCaption(), "Sample preview \u00B7 5 of 20");
}

// "Added 3 shortcuts" was said as the shortcuts were handed over, before their
// write failed on a full disk; and the drafts must stay for another try.
TEST_F(CollectionBuilderModelTest, AddedIsSaidOnceOnDiskAndAFailedWriteKeepsTheDrafts) {
    auto model = make();
    // Drafts are set directly, so neither a key nor a provider run is needed to reach the review.
    model->setDrafts({{QUuid::createUuid(), "gst.e", "GST", "Goods and services tax", {}},
                      {QUuid::createUuid(), "vat", "VAT", "Value added tax", {}}});
    const QString full = "Could not save shortcuts: No space left on device.";
    const QString notPublished = full + " The listing was not published.";
    holdAnswers = true;
    struct Case {
        const char* name;
        std::function<void()> act;
        QString failure;
        QString success;
    };
    const Case cases[] = {
        {"add", [&] { model->addToMyShortcuts(); }, full, "Added 2 shortcuts to Accounting Standards."},
        {"publish", [&] { model->requestPublish(); model->answerPublish(true); }, notPublished, ""},
    };
    for (const Case& c : cases) {
        // The failure comes first and the success second, on the same drafts: the second round
        // works only if the failed one kept them and allowed another try.
        for (const QString& answer : {c.failure, QString()}) {
            const QString before = model->status();
            c.act();
            ASSERT_EQ(held.size(), 1) << c.name;
            EXPECT_EQ(model->status(), before) << c.name << ": nothing is said before the write lands";
            EXPECT_FALSE(model->canAdd()) << c.name << ": the same drafts are not handed over twice";
            // Taking the callback out of the list leaves it empty, so the next round can again
            // expect exactly one.
            held.takeFirst()(answer);
            // A publish says nothing of its own once done: the window shows the listing.
            const QString said = !answer.isEmpty() ? answer : c.success.isEmpty() ? before : c.success;
            EXPECT_EQ(model->status(), said) << c.name;
            EXPECT_TRUE(model->canAdd()) << c.name;
            EXPECT_EQ(model->drafts().size(), 2) << c.name;
        }
    }
    // Two actions with two answers each, and each of the four reached its callback once.
    EXPECT_EQ(saved.calls, 4);
}

// On a full disk the status named the shortcuts' files, and not the settings
// that failed a moment later, which the window's notice named: the status
// names every file that fails for its reason, as the notice does.
TEST_F(CollectionBuilderModelTest, ANotSavedStatusNamesEveryFileThatFailsForItsReason) {
    auto model = make();
    model->setDrafts({{QUuid::createUuid(), "gst.e", "GST", "Goods and services tax", {}}});
    const QString full = qt_error_string(EFBIG);
    const QString folder = QDir::temp().filePath("nubo-not-saved");
    const QStringList files{"clips.json", "collections.json", "defaults.json"};
    // The record of unsaved files is shared by the whole process. The guard empties it even when a
    // check ends the test early, so later tests do not see these failures.
    const auto clear = qScopeGuard([&] {
        for (const QString& file : files) UnsavedFiles::cleared(QDir(folder).filePath(file));
    });
    holdAnswers = true;
    struct Case {
        const char* name;
        std::function<void()> act;
        QString ending;
    };
    const Case cases[] = {
        {"add", [&] { model->addToMyShortcuts(); }, ""},
        {"publish", [&] { model->requestPublish(); model->answerPublish(true); }, " The listing was not published."},
    };
    for (const Case& c : cases) {
        // Starts each case with no failures on record, or the publish case would already name the
        // three files left by the add case.
        for (const QString& file : files) UnsavedFiles::cleared(QDir(folder).filePath(file));
        c.act();
        ASSERT_EQ(held.size(), 1) << c.name;
        UnsavedFiles::failed(QDir(folder).filePath(files[0]), full);
        UnsavedFiles::failed(QDir(folder).filePath(files[1]), full);
        // The model is given the notice as it reads now, with two files in it, followed by the
        // ending that belongs to the action.
        held.takeFirst()(UnsavedFiles::notice(full) + c.ending);
        EXPECT_EQ(model->status(), AtomicFile::notSavedMessage(files.mid(0, 2), full) + c.ending) << c.name;
        // No further answer goes to the model after this. It has to notice the third failure
        // itself and name all three files, while keeping the ending about the listing.
        UnsavedFiles::failed(QDir(folder).filePath(files[2]), full);   // the settings, written a moment later
        EXPECT_TRUE(nubo::test::waitFor([&] { return model->status() == AtomicFile::notSavedMessage(files, full) + c.ending; }))
            << c.name << ": " << model->status().toStdString();
    }
}

}  // namespace
}  // namespace nubo
