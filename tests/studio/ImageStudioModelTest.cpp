/*
 * Checks the image studio's model from the prompt to the saved shortcut, with a fake provider
 * answering its requests and an in-memory keyring holding its key. A test sets the provider's
 * handler, builds a model with studio(), starts a request and lets waitIdle() run the event loop
 * until the reply is handled. It then looks at the message, the recorded clips and the files on
 * disk. The model's callbacks read and change the fixture's own lists, so a test can alter what
 * the host knows between two generations. The pure text rules need none of this and run without
 * the fixture.
 */
#include "studio/image/ImageStudioModel.h"

#include "ai/support/FakeProviderServer.h"
#include "ai/support/ImageReply.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "core/SayOnceWritten.h"
#include "core/support/FileBytes.h"
#include "core/support/FileSizeLimit.h"
#include "support/LockedKeyField.h"
#include "support/TestTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <optional>

#include <sys/stat.h>

namespace nubo {
namespace {

using test::FakeResponse;
using test::providerServer;

using test::imageReply;

// The callbacks made by studio() capture this fixture. Models are locals of the test bodies, so
// they are gone before the members they refer to.
class ImageStudioModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        providerServer().reset();
        KeyStore::setBackend(&keyring);
    }
    // KeyStore's backend points at a member that is about to be destroyed, so it is taken away
    // first. The cache is emptied too, or the next test could read this one's key.
    void TearDown() override {
        KeyStore::setBackend(nullptr);
        KeyStore::resetCache();
    }

    // A studio that saves into `saved`, refusing codes that are taken, and
    // counts every saved code as existing from then on (like the profile does).
    std::unique_ptr<ImageStudioModel> studio(bool autoSave, const QString& prompt = {}) {
        ImageStudioConfig config;
        // Only a path at this point: the folder is left for the model to create, which lets the
        // tests check its permissions.
        config.attachmentDirectory = dir.filePath("Attachments");
        config.autoSaveOnGenerate = autoSave;
        if (autoSave) config.defaultCollection = "CreateImage";   // as the picker's image command does
        config.initialPromptText = prompt;
        // With `staleKeys` set, the model is told that no code is taken, while saveClip below
        // still refuses the ones in `keys`.
        config.existingShortcutKeys = [this] { return staleKeys ? QStringList() : keys; };
        config.saveClip = [this](const Clip& clip) {
            if (saveTo) return saveTo(clip);
            // Case is ignored, so "/FOX" in the list refuses a clip with the key "/fox".
            for (const QString& key : keys)
                if (key.compare(clip.key, Qt::CaseInsensitive) == 0)
                    return StudioSaveOutcome{StudioSaveOutcome::Kind::Duplicate, "That shortcut already exists."};
            saved << clip;
            keys << clip.key;
            return StudioSaveOutcome{StudioSaveOutcome::Kind::Saved, "Saved as " + clip.key};
        };
        auto model = std::make_unique<ImageStudioModel>(std::move(config));
        model->appear();
        // Comes after appear(), which loads the stored key. It also leaves a write to the keyring
        // pending, which is why the key tests flush and settle before they count or compare
        // anything.
        model->setKey("sk-test");
        return model;
    }

    // Lets the keyring's thread finish and its answers arrive.
    static void settle() {
        // The order matters: the thread must finish first, since its answers are delivered by the
        // event loop afterwards.
        KeyStore::waitForBackground();
        QCoreApplication::processEvents();
    }
    static void waitIdle(const ImageStudioModel& model) {
        ASSERT_TRUE(nubo::test::waitFor([&] { return !model.busy() && !model.polishingPrompt(); }, 15000));
    }

    QTemporaryDir dir;
    struct CountingKeyring : MemorySecretStore {
        // Atomic because the keyring is written from KeyStore's background thread while the test
        // reads the count.
        std::atomic<int> writes = 0;
        Status write(const QString& account, const QByteArray& data) override {
            // Counted before the write is tried, so a refused one counts as well.
            ++writes;
            return MemorySecretStore::write(account, data);
        }
    } keyring;
    QStringList keys;
    bool staleKeys = false;
    QList<Clip> saved;
    std::function<StudioSaveOutcome(const Clip&)> saveTo;   // replaces the recording save when set
};

// The results fit two limits, four words and 20 characters. "a-cosy-café-at" leaves out "night"
// although "-night" would bring it to exactly 20 characters, so the word limit stops it;
// "supercalifragilistic" fills all 20 by itself. A prompt without letters or digits becomes
// "image".
TEST(ImageStudioRules, SuggestedShortcut) {
    const std::pair<QString, QString> cases[] = {
        {"A cosy café, at night!", "a-cosy-café-at"},
        {"?!... ---", "image"},
        {"Sunset over the old harbour", "sunset-over-the-old"},
        {"", "image"},
        {"Supercalifragilistic expialidocious", "supercalifragilistic"},
    };
    for (const auto& [prompt, expected] : cases) EXPECT_EQ(ImageStudioModel::suggestedShortcut(prompt), expected) << prompt.toStdString();
}

// Existing codes are compared without their slash, outer spaces or case, so the second row finds
// both "sunset-over" and "sunset-over-2" taken and arrives at 3. A suffix counts towards the 20
// characters: "my-long-prompt-words" is cut to 18 to make room for "-2". A base that already ends
// in a number gets a further suffix instead of being counted up.
TEST(ImageStudioRules, UniqueShortcut) {
    struct Case { QString base; QStringList existing; QString expected; };
    const Case cases[] = {
        {"Sunset Over!!", {}, "sunset-over"},
        {"Sunset Over!!", {"\\sunset-over", "/SUNSET-OVER-2"}, "sunset-over-3"},
        {"_-__-", {}, "image"},
        {"my-long-prompt-words", {" my-long-prompt-words "}, "my-long-prompt-wor-2"},
        {"sunset-over-2", {"/sunset-over", "/sunset-over-2"}, "sunset-over-2-2"},
    };
    for (const Case& c : cases) EXPECT_EQ(ImageStudioModel::uniqueShortcut(c.base, c.existing), c.expected) << c.base.toStdString();
}

TEST(ImageStudioRules, FolderNamesInstructionsAndManualCodes) {
    // The slash and the star are dropped but the spaces around them stay, which leaves two in the
    // middle and one at the end. Tests below look for the folder under exactly this name.
    EXPECT_EQ(ImageStudioModel::folderName("Trips / 2024 *"), "Trips  2024 ");
    EXPECT_EQ(ImageStudioModel::folderName("***"), "CreateImage");
    EXPECT_EQ(ImageStudioModel::folderName(QString(60, 'x')).size(), 48);
    EXPECT_EQ(ImageStudioModel::requestText(" Use a watercolour style. ", "  a red fox  "),
              "Use a watercolour style.\n\nUser request:\na red fox");
    // Blank instructions leave the prompt alone, without the "User request:" heading.
    EXPECT_EQ(ImageStudioModel::requestText("  ", "  a red fox  "), "a red fox");
    EXPECT_EQ(ImageStudioModel::manualCode("\\beach//"), "beach");
    // A code typed by hand may end up empty; it does not fall back to "image" as a suggested one
    // does.
    EXPECT_EQ(ImageStudioModel::manualCode("//"), "");
}

TEST_F(ImageStudioModelTest, KeyboardTokensEditThePrompt) {
    auto model = studio(false);
    // The prompt goes "a", "ab", "a", "a" with a line break, and then "c" on the second line.
    for (const char* token : {"a", "b", "__BACKSPACE__", "__NEWLINE__", "c"}) model->applyPromptInput(token);
    EXPECT_EQ(model->prompt(), "a\nc");
    auto empty = studio(false);
    // Neither a backspace on an empty prompt nor a paste of nothing may change it.
    empty->applyPromptInput("__BACKSPACE__");
    empty->applyPromptInput("__PASTE__", [] { return QString(); });
    EXPECT_EQ(empty->prompt(), "");
    empty->applyPromptInput("__PASTE__", [] { return QStringLiteral("pasted"); });
    // A thumb and a skin tone: two code points in four UTF-16 units. Removing one unit would leave
    // half a character behind.
    empty->applyPromptInput("👍🏽");
    empty->applyPromptInput("__BACKSPACE__");   // one whole character, however many units
    EXPECT_EQ(empty->prompt(), "pasted");
}

TEST_F(ImageStudioModelTest, CodeAndNameFollowThePromptUntilTheUserEditsThem) {
    for (const bool autoSave : {false, true}) {
        auto model = studio(autoSave);
        // Typed one key at a time, so a code or name fixed at the first letter would show up as
        // "s".
        for (const char* key : {"s", "u", "n", "s", "e", "t", " ", "o", "v", "e", "r"}) model->applyPromptInput(key);
        EXPECT_EQ(model->shortcut(), "sunset-over") << autoSave;
        EXPECT_EQ(model->shortcutName(), "sunset over") << autoSave;
        EXPECT_FALSE(model->shortcutEdited()) << autoSave;

        // Editing the code also stops the name: it keeps the words of the earlier prompt when the
        // prompt changes.
        model->setShortcut("beach");
        model->setPrompt("red fox");
        EXPECT_EQ(model->shortcut(), "beach") << autoSave;
        EXPECT_EQ(model->shortcutName(), "sunset over") << autoSave;

        // The other way round, a name set by hand survives a new prompt.
        auto named = studio(autoSave);
        named->setShortcutName("Harbour");
        named->setPrompt("red fox");
        EXPECT_EQ(named->shortcutName(), "Harbour") << autoSave;
    }
}

TEST_F(ImageStudioModelTest, AutoSavedShortcutsAreNamedAfterTheWholePrompt) {
    providerServer().handler = [](const auto&) { return FakeResponse::json(imageReply()); };
    auto model = studio(true);
    for (const char* key : {"s", "u", "n", "s", "e", "t", " ", "o", "v", "e", "r"}) model->applyPromptInput(key);
    model->generate();
    waitIdle(*model);
    // The prompt is unchanged, so the second image keeps the name "sunset over" while its code
    // moves on to "sunset-over-2".
    model->generate();
    waitIdle(*model);
    model->setPrompt("red fox");   // a new prompt after a save names the next one
    model->generate();
    waitIdle(*model);
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].name, "sunset over");
    EXPECT_EQ(saved[1].name, "sunset over");
    EXPECT_EQ(saved[1].key, "/sunset-over-2");
    EXPECT_EQ(saved[2].name, "red fox");
    EXPECT_EQ(saved[2].key, "/red-fox");
}

TEST_F(ImageStudioModelTest, ReferencesStopAtTenAndTheCaptionSaysWhatIsSent) {
    auto model = studio(false);
    // The same path eight times counts as eight references; duplicates are not merged.
    model->addReferences(QStringList(8, "/tmp/a.png"));
    EXPECT_EQ(model->referenceCaption(), "8/10 · optional (the first 3 are sent)");
    // Only two places are left, so "/1" and "/2" are taken and the other three are dropped.
    model->addReferences({"/1", "/2", "/3", "/4", "/5"});
    EXPECT_EQ(model->references().size(), 10);
    EXPECT_EQ(model->references().last(), "/2");
    // Removes all eight copies at once. With two references left, the caption no longer needs its
    // note about the first three.
    model->removeReference("/tmp/a.png");
    EXPECT_EQ(model->references(), (QStringList{"/1", "/2"}));
    EXPECT_EQ(model->referenceCaption(), "2/10 · optional");
}

TEST_F(ImageStudioModelTest, AutoSavedGenerationsNeverRepeatACode) {
    providerServer().handler = [](const auto&) { return FakeResponse::json(imageReply()); };
    auto model = studio(true, "Sunset over!!");
    model->setDestinationCollection("Trips / 2024 *");
    // A blank name does not count as a name: the clips get "Image · " and the prompt instead.
    model->setShortcutName(" ");
    // Each generation starts from the code the previous one left in place. The third therefore
    // starts from "sunset-over-2", finds it taken and becomes "sunset-over-2-2", not
    // "sunset-over-3".
    const QStringList expected{"sunset-over", "sunset-over-2", "sunset-over-2-2"};
    // Under this mask folders would come out as 0755 and files as 0644 by default, so the stricter
    // modes checked below can only come from the studio itself.
    const mode_t umaskBefore = umask(022);   // the folders were made readable by everyone
    for (const QString& code : expected) {
        model->generate();
        waitIdle(*model);
        // The message names the collection as the user typed it; the cleaned name is used just for
        // the folder.
        EXPECT_EQ(model->message(), "Image created and saved to Trips / 2024 * as \\" + code + ".");
    }
    // The mask belongs to the whole process, so it is restored before the fatal assertion below
    // can leave the test.
    umask(umaskBefore);
    // The profile's media are its owner's only, the folders made for them too.
    EXPECT_EQ(test::fileMode(dir.filePath("Attachments")), 0700u);
    EXPECT_EQ(test::fileMode(dir.filePath("Attachments/Trips  2024 ")), 0700u);
    // value() gives an empty default when nothing was saved, so this check fails instead of
    // reading past the end; the size is not asserted until the next line.
    EXPECT_EQ(test::fileMode(saved.value(0).files.value(0)), 0600u);
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[2].key, "/sunset-over-2-2");
    EXPECT_EQ(saved[0].group, "Trips / 2024 *");
    EXPECT_EQ(saved[0].name, "Image · Sunset over!!");
    EXPECT_EQ(saved[0].directMediaPaste, true);
    EXPECT_EQ(QFileInfo(saved[0].files.value(0)).absolutePath(), dir.filePath("Attachments/Trips  2024 "));
    // An unreadable file would give a null image with a width of 0, so this also shows that the
    // PNG was written whole.
    EXPECT_TRUE(QImage(saved[0].files.value(0)).width() == 4);
    EXPECT_TRUE(model->savedAutomatically());
}

TEST_F(ImageStudioModelTest, ARefusedSaveIsTheMessageNotSuccess) {
    providerServer().handler = [](const auto&) { return FakeResponse::json(imageReply()); };
    auto model = studio(true, "fox");
    keys << "/FOX";
    // The studio believes "fox" is free and offers it; the save callback still finds "/FOX" and
    // refuses.
    staleKeys = true;   // the host refuses what the studio's list missed
    model->generate();
    waitIdle(*model);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_FALSE(model->savedAutomatically());
    EXPECT_EQ(model->message(), "That shortcut already exists.");

    staleKeys = false;   // the current codes at the next generation
    // The list is asked for again at each generation. "/FOX" is now seen, and since case is
    // ignored the code becomes "fox-2".
    model->generate();
    waitIdle(*model);
    EXPECT_EQ(model->message(), "Image created and saved to CreateImage as \\fox-2.");
    EXPECT_EQ(QFileInfo(saved.value(0).files.value(0)).absolutePath(), dir.filePath("Attachments/CreateImage"));
}

// "Image created and saved" was said while the shortcut's write was on its way,
// and stayed when the write failed.
TEST_F(ImageStudioModelTest, AnAutoSavedImageIsSaidSavedOnlyOnceItsShortcutIsWritten) {
    providerServer().handler = [](const auto&) { return FakeResponse::json(imageReply()); };
    QTemporaryDir profile;
    Defaults defaults;
    DB db(defaults, profile.path());
    bool diskFull = true;   // it fills up as the shortcut is written
    // Replaces the recording save with a real database. Nothing is added to `keys` here, so the
    // code "fox" is still free for the second attempt.
    saveTo = [&](const Clip& clip) {
        // Taken before the clips are set, so that the outcome returned below covers this very
        // write.
        const quint64 before = db.writeMark();
        {
            std::optional<test::FileSizeLimit> limit;
            // The limit lasts until the inner brace, and the flush happens inside it. That makes
            // the shortcut's write fail, while the image, written earlier, is already on disk.
            if (diskFull) limit.emplace(0);
            db.setClips({clip});
            db.flush();
        }
        return StudioSaveOutcome{StudioSaveOutcome::Kind::Saved, "Saved", whenWrittenSince(db, before)};
    };
    auto model = studio(true, "fox");
    model->generate();
    waitIdle(*model);
    // The green "Shortcut saved" follows the flag: not while the write is on its way, nor after it failed.
    EXPECT_FALSE(model->savedAutomatically());
    const QString notSaved = DB::saveFailedMessage(qt_error_string(EFBIG));
    // The model is idle before the database's answer reaches it, so the message has to be waited
    // for.
    EXPECT_TRUE(nubo::test::waitFor([&] { return model->message() == notSaved; })) << model->message().toStdString();
    EXPECT_FALSE(model->savedAutomatically());
    diskFull = false;
    model->generate();
    waitIdle(*model);
    EXPECT_TRUE(nubo::test::waitFor([&] { return model->message() == "Image created and saved to CreateImage as \\fox."; }))
        << model->message().toStdString();
    EXPECT_TRUE(model->savedAutomatically());
}

TEST_F(ImageStudioModelTest, FailedGenerationKeepsTheEarlierImage) {
    providerServer().handler = [](const auto&) { return FakeResponse::json(imageReply()); };
    auto model = studio(false, "a red fox");
    model->generate();
    waitIdle(*model);
    ASSERT_TRUE(model->imagePath());
    EXPECT_EQ(model->message(), "Image created. Preview it below or save it as a shortcut.");
    // Without auto-save the image lies directly in the attachment folder, not in a folder for a
    // collection.
    EXPECT_EQ(QFileInfo(*model->imagePath()).absolutePath(), dir.filePath("Attachments"));
    const QString first = *model->imagePath();
    EXPECT_TRUE(saved.isEmpty());

    // The second request is refused with the provider's own words, which must reach the message.
    providerServer().handler = [](const auto&) {
        return FakeResponse::json(R"({"error":{"message":"Incorrect API key"}})", 401);
    };
    model->generate();
    waitIdle(*model);
    EXPECT_EQ(model->message(), "Image request failed: OpenAI API: Incorrect API key");
    EXPECT_EQ(model->imagePath(), first);

    model->setShortcut("\\beach//");
    // The image kept from the first generation can still be saved after the failure. The typed
    // code loses its outer slashes and is stored as "/beach".
    model->saveImageAsShortcut();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].key, "/beach");
    EXPECT_EQ(saved[0].group, "Sound & media");
    EXPECT_EQ(saved[0].text, "a red fox");
}

// A generated PNG is small enough to have sat in a buffer whose failed flush
// went unreported: an empty file was attached to a new shortcut.
TEST_F(ImageStudioModelTest, AnImageTheDiskCannotHoldIsTheMessageNotAShortcut) {
    providerServer().handler = [](const auto&) { return FakeResponse::json(imageReply()); };
    auto model = studio(true, "fox");
    {
        // No file can grow past zero bytes while this lives, so the generated image cannot be
        // written. The brace ends the limit before the checks and the second part.
        test::FileSizeLimit full(0);
        model->generate();
        waitIdle(*model);
    }
    EXPECT_EQ(model->message(), "Image request failed: " + qt_error_string(EFBIG));
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_FALSE(model->imagePath().has_value());
    // Hidden files are listed as well, so a leftover temporary file would be noticed along with an
    // empty image.
    EXPECT_TRUE(QDir(dir.filePath("Attachments/CreateImage")).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A folder that cannot be made is named with the system's reason.
    ASSERT_TRUE(QDir(dir.filePath("Attachments")).removeRecursively());
    // A plain file now sits under the folder's name, so creating the folder fails with EEXIST.
    QFile blocker(dir.filePath("Attachments"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    model->generate();
    waitIdle(*model);
    EXPECT_EQ(model->message(), "Image request failed: " + blocker.fileName() + ": " + qt_error_string(EEXIST) + ".");
    EXPECT_TRUE(saved.isEmpty());
}

// An error status and a reply that is not a JSON object give the same message, and a reply of mere
// white space counts as empty; all three leave the prompt alone. The last case has no
// "output_text", so the text is taken from the nested "output" list.
TEST_F(ImageStudioModelTest, RewriteReplies) {
    struct Case { int status; QByteArray body; QString prompt; QString message; };
    const Case cases[] = {
        {401, R"({"error":{}})", "a fox", "Prompt rewrite failed. Check your API key and connection."},
        {200, R"([1,2])", "a fox", "Prompt rewrite failed. Check your API key and connection."},
        {200, R"({"output_text":" \n"})", "a fox", "The AI returned an empty prompt."},
        {200, R"({"output":[{"content":[{"text":"A red fox in falling snow, soft morning light"}]}]})",
         "A red fox in falling snow, soft morning light", "Prompt polished. Review it before generating."},
    };
    for (const Case& c : cases) {
        // Clears the recorded requests, so the checks after the loop look at the last case's
        // request.
        providerServer().reset();
        providerServer().handler = [&](const auto&) { return FakeResponse(c.status, c.body); };
        auto model = studio(false, "a fox");
        model->rewriteImagePrompt();
        waitIdle(*model);
        EXPECT_EQ(model->prompt(), c.prompt) << c.body.constData();
        EXPECT_EQ(model->message(), c.message) << c.body.constData();
    }
    const test::RecordedRequest request = providerServer().requests.value(0);
    EXPECT_EQ(request.target, "/v1/responses");
    EXPECT_EQ(request.header("Authorization"), "Bearer sk-test");
    EXPECT_EQ(request.json().value("model").toString(), "gpt-4.1-mini");
    EXPECT_EQ(request.json().value("max_output_tokens").toInt(), 1000);
    EXPECT_TRUE(request.json().value("input").toString().endsWith("\nUser prompt: a fox"));
    // Model, token limit and input are the whole request; any further field would fail here.
    EXPECT_EQ(request.json().size(), 3);
}

TEST_F(ImageStudioModelTest, RewriteDoesNotOverwriteAPromptChangedMeanwhile) {
    providerServer().handler = [](const auto&) { return FakeResponse::json(R"({"output_text":"A polished fox"})"); };
    auto model = studio(false, "a fox");
    model->rewriteImagePrompt();
    // The reply can only be handled once the event loop runs in waitIdle(), so this key arrives
    // while the rewrite is still under way.
    model->applyPromptInput("!");
    waitIdle(*model);
    EXPECT_EQ(model->prompt(), "a fox!");
    EXPECT_EQ(model->message(), ImageStudioModel::rewriteStaleMessage);

    auto blank = studio(false, "   ");
    blank->rewriteImagePrompt();
    EXPECT_FALSE(blank->polishingPrompt());
    // The one request is the first model's; a blank prompt is not sent.
    EXPECT_EQ(providerServer().requests.size(), 1);
}

TEST_F(ImageStudioModelTest, TheKeyIsWrittenOncePerPauseAndOnFlush) {
    auto model = studio(false);
    // Gets the key set by studio() written first, so that the count starts from a quiet keyring.
    model->flushKey();
    settle();
    keyring.writes = 0;
    QString typed;
    // Eleven edits, each of which puts the write off again; the keyring sees one write with the
    // complete key.
    for (const QChar c : QStringLiteral("sk-live-123")) model->setKey(typed += c);
    EXPECT_EQ(keyring.writes, 0);
    ASSERT_TRUE(nubo::test::waitFor([&] { return keyring.writes == 1; }, 2000));
    EXPECT_EQ(keyring.items.value("openai"), "sk-live-123");
    model->setKey("");
    model->flushKey();   // hidden before the pause: written at once, empty deletes
    settle();
    // Deleting the key is not a write, so the count stays at one.
    EXPECT_EQ(keyring.writes, 1);
    EXPECT_FALSE(keyring.items.contains("openai"));
}

// A locked keyring whose unlock prompt was cancelled leaves the field empty,
// and the message says why instead of leaving it to read as no key at all.
TEST_F(ImageStudioModelTest, AKeyTheKeyringCouldNotReadIsTheMessage) {
    // A key remembered from before would spare the keyring the read that has to fail here.
    KeyStore::resetCache();
    keyring.failing = true;
    // Built without studio(), which would set a key itself and hide the failed read.
    ImageStudioModel model{ImageStudioConfig{}};
    model.appear();
    settle();
    EXPECT_FALSE(model.keyLoading());
    EXPECT_EQ(model.key(), "");
    EXPECT_EQ(model.message(), "Could not read the API key from the system keyring.");
}

TEST_F(ImageStudioModelTest, ARefusedKeyWriteIsTheMessageAndIsTriedAgain) {
    auto model = studio(false);
    // Stores "sk-test" first, so that the refused write below has an earlier value to leave
    // untouched.
    model->flushKey();
    settle();
    keyring.failing = true;
    model->setKey("sk-kept");
    model->flushKey();
    settle();
    EXPECT_EQ(model->message(), ImageStudioModel::keyRefusedMessage);
    EXPECT_EQ(keyring.items.value("openai"), "sk-test");

    // The keyring is back: the next flush writes the key and the warning goes.
    keyring.failing = false;
    // No edit comes before this flush: the refused key is still waiting to be written.
    model->flushKey();
    settle();
    EXPECT_EQ(keyring.items.value("openai"), "sk-kept");
    EXPECT_EQ(model->message(), "");
}

// Typing paused more than once while the unlock prompt was open: one prompt,
// one refusal said, and only the next edit asks again.
TEST_F(ImageStudioModelTest, AKeyTypedBehindACancelledUnlockPromptIsAskedForOnce) {
    auto model = studio(false);
    model->flushKey();
    settle();
    // The message is counted as well as compared, because a refusal repeated in the same words
    // would not show in the text.
    const int said = model->messageCount();
    QString typed;
    // Each piece extends the key and is flushed at once, as if typing had paused there: "sk",
    // "sk-li", "sk-live".
    test::LockedKeyField field(keyring, [&](const QString& piece) {
        model->setKey(typed += piece);
        model->flushKey();
    });

    ASSERT_TRUE(field.typeAndCancel({"sk", "-li", "ve"}));
    EXPECT_EQ(keyring.prompts, 1);
    EXPECT_EQ(model->messageCount(), said + 1);
    EXPECT_EQ(model->message(), ImageStudioModel::keyRefusedMessage);
    EXPECT_EQ(keyring.items.value("openai"), "sk-test");

    // The new edit asks a second time, and what gets written is everything typed so far, not just
    // the last piece.
    ASSERT_TRUE(field.typeAndUnlock("-2"));
    EXPECT_EQ(keyring.prompts, 2);
    EXPECT_EQ(keyring.items.value("openai"), "sk-live-2");
    EXPECT_EQ(model->message(), "");
}

}  // namespace
}  // namespace nubo
