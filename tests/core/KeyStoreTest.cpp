#include "core/KeyStore.h"

#include "core/MemorySecretStore.h"
#include "support/TestTime.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

using namespace nubo;

namespace {

class KeyStoreBackgroundTest : public ::testing::Test {
protected:
    KeyStoreBackgroundTest() { KeyStore::setBackend(&keyring); }
    ~KeyStoreBackgroundTest() override {
        keyring.release();
        KeyStore::setBackend(nullptr);
    }
    bool keyringIsWaiting() {
        return test::waitFor([&] { return keyring.waiting > 0; });
    }

    MemorySecretStore keyring;
};

// A locked keyring: a call opens its unlock prompt, which stays open until the
// test answers it, and the keyring stays locked until a prompt is answered
// with an unlock. Counts the prompts.
class LockedKeyring : public SecretStore {
public:
    ~LockedKeyring() override { answerEveryPrompt(false); }

    int prompts() {
        std::lock_guard lock(m_lock);
        return m_prompts;
    }
    int writes() {
        std::lock_guard lock(m_lock);
        return m_writes;
    }
    QByteArray item(const QString& account) {
        std::lock_guard lock(m_lock);
        return m_items.value(account);
    }
    bool promptOpen() {
        std::lock_guard lock(m_lock);
        return m_open;
    }
    // Answers the open prompt: "unlock" or "cancel".
    void answer(bool unlock) {
        {
            std::lock_guard lock(m_lock);
            m_answer = unlock;
        }
        m_answered.notify_all();
    }
    // From now on every prompt is answered at once.
    void answerEveryPrompt(bool unlock) {
        {
            std::lock_guard lock(m_lock);
            m_always = unlock;
            m_answer = unlock;
        }
        m_answered.notify_all();
    }

    Read read(const QString& account) override {
        if (!unlocked()) return {Status::Error, {}};
        std::lock_guard lock(m_lock);
        const auto it = m_items.constFind(account);
        return it == m_items.constEnd() ? Read{Status::NotFound, {}} : Read{Status::Ok, *it};
    }
    Status write(const QString& account, const QByteArray& data) override {
        if (!unlocked()) return Status::Error;
        std::lock_guard lock(m_lock);
        ++m_writes;
        m_items.insert(account, data);
        return Status::Ok;
    }
    Status remove(const QString& account) override {
        if (!unlocked()) return Status::Error;
        std::lock_guard lock(m_lock);
        return m_items.remove(account) ? Status::Ok : Status::NotFound;
    }

private:
    bool unlocked() {
        std::unique_lock lock(m_lock);
        if (m_unlocked) return true;
        ++m_prompts;
        if (m_always) {
            m_unlocked = *m_always;
            return m_unlocked;
        }
        m_open = true;
        m_answered.wait(lock, [this] { return m_answer.has_value(); });
        m_open = false;
        m_unlocked = *std::exchange(m_answer, std::nullopt);
        return m_unlocked;
    }

    std::mutex m_lock;
    std::condition_variable m_answered;
    QHash<QString, QByteArray> m_items;
    int m_prompts = 0;
    int m_writes = 0;
    bool m_open = false;
    bool m_unlocked = false;
    std::optional<bool> m_answer;
    std::optional<bool> m_always;
};

class KeyStoreUnlockPromptTest : public ::testing::Test {
protected:
    KeyStoreUnlockPromptTest() { KeyStore::setBackend(&keyring); }
    ~KeyStoreUnlockPromptTest() override {
        keyring.answerEveryPrompt(false);
        KeyStore::setBackend(nullptr);
    }

    // A key field: each keystroke saves the whole key, and the field hears each answer.
    void type(const QString& value) {
        KeyStore::saveLater(value, "openai", &field, [this](bool saved) { fieldAnswers << saved; });
    }

    LockedKeyring keyring;
    QObject field;
    QList<bool> fieldAnswers;
};

}  // namespace

TEST_F(KeyStoreBackgroundTest, AReadWaitingForTheKeyringNeverHoldsTheCallerAndAnswersOnTheMainThread) {
    keyring.items.insert("openai", "sk-1");
    keyring.hold();
    std::optional<KeyStore::Lookup> answer;
    QThread* answeredOn = nullptr;
    QObject context;
    KeyStore::lookupLater("openai", &context, [&](const KeyStore::Lookup& found) {
        answer = found;
        answeredOn = QThread::currentThread();
    });
    ASSERT_TRUE(keyringIsWaiting());
    EXPECT_FALSE(KeyStore::cached("openai"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer);

    keyring.release();
    ASSERT_TRUE(test::waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->status, SecretStore::Status::Ok);
    EXPECT_EQ(answer->value, "sk-1");
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
    // Asked once, it answers from the cache without the keyring.
    ASSERT_TRUE(KeyStore::cached("openai"));
    EXPECT_EQ(KeyStore::cached("openai")->value, "sk-1");
}

TEST_F(KeyStoreBackgroundTest, WritesKeepTheirOrderAndShowBeforeTheKeyringHasThem) {
    keyring.hold();
    bool firstSaved = false;
    KeyStore::saveLater("sk-old", "openai", nullptr, [&](bool saved) { firstSaved = saved; });
    KeyStore::saveLater("sk-new", "openai");
    ASSERT_TRUE(keyringIsWaiting());
    // The newest write is what every reader sees, though the keyring has none yet.
    ASSERT_TRUE(KeyStore::cached("openai"));
    EXPECT_EQ(KeyStore::cached("openai")->value, "sk-new");
    std::optional<KeyStore::Lookup> read;
    KeyStore::lookupLater("openai", nullptr, [&](const KeyStore::Lookup& found) { read = found; });
    keyring.release();
    ASSERT_TRUE(test::waitFor([&] { return read.has_value(); }));
    EXPECT_TRUE(firstSaved);
    EXPECT_EQ(read->value, "sk-new");
    EXPECT_EQ(keyring.items.value("openai"), "sk-new");

    // A refused write is reported and leaves what the keyring still holds.
    keyring.failing = true;
    std::optional<bool> refused;
    KeyStore::saveLater("", "openai", nullptr, [&](bool saved) { refused = saved; });
    ASSERT_TRUE(test::waitFor([&] { return refused.has_value(); }));
    EXPECT_FALSE(*refused);
    EXPECT_EQ(KeyStore::cached("openai")->value, "sk-new");
}

TEST_F(KeyStoreBackgroundTest, AnAnswerForAContextThatWentAwayIsDropped) {
    keyring.hold();
    auto context = std::make_unique<QObject>();
    bool answered = false;
    KeyStore::lookupLater("openai", context.get(), [&](const KeyStore::Lookup&) { answered = true; });
    bool otherAnswered = false;
    KeyStore::lookupLater("openai", nullptr, [&](const KeyStore::Lookup&) { otherAnswered = true; });
    ASSERT_TRUE(keyringIsWaiting());
    context.reset();
    keyring.release();
    ASSERT_TRUE(test::waitFor([&] { return otherAnswered; }));
    EXPECT_FALSE(answered);
}

TEST_F(KeyStoreBackgroundTest, AFailedReadIsRememberedUntilTheKeyIsReadOrStored) {
    keyring.failing = true;
    EXPECT_EQ(KeyStore::lookup("openai").status, SecretStore::Status::Error);
    EXPECT_TRUE(KeyStore::readFailed("openai"));
    EXPECT_FALSE(KeyStore::readFailed("gemini"));
    EXPECT_FALSE(KeyStore::cached("openai"));   // the keyring is still asked next time

    // The keyring unlocked: a read that finds nothing clears it, as does a key stored.
    keyring.failing = false;
    EXPECT_EQ(KeyStore::lookup("openai").status, SecretStore::Status::NotFound);
    EXPECT_FALSE(KeyStore::readFailed("openai"));
    keyring.failing = true;
    KeyStore::resetCache();
    KeyStore::lookup("openai");
    keyring.failing = false;
    ASSERT_TRUE(KeyStore::save("sk-1", "openai"));
    EXPECT_FALSE(KeyStore::readFailed("openai"));

    // Nor does it outlive the keyring it came from.
    keyring.failing = true;
    KeyStore::resetCache();
    KeyStore::lookup("openai");
    KeyStore::setBackend(&keyring);
    EXPECT_FALSE(KeyStore::readFailed("openai"));
}

// With the keyring locked, a read opens the unlock prompt; the reads asked for
// while it is open (the builder editor opened meanwhile, another key) take its
// answer instead of prompting again as soon as it is cancelled. A read asked
// for afterwards is a new action and prompts again, and once a prompt has
// unlocked the keyring, the reads queued behind the cancelled one ask it.
TEST_F(KeyStoreUnlockPromptTest, ReadsQueuedBehindAnOpenPromptTakeItsAnswer) {
    const auto read = [](const QString& account, std::optional<KeyStore::Lookup>& answer) {
        KeyStore::lookupLater(account, nullptr, [&answer](const KeyStore::Lookup& found) { answer = found; });
    };
    const auto promptOpens = [&](int number) {
        return test::waitFor([&] { return keyring.prompts() == number && keyring.promptOpen(); });
    };

    std::optional<KeyStore::Lookup> readAhead, editor, other;
    read("openai", readAhead);
    ASSERT_TRUE(promptOpens(1));
    read("openai", editor);
    read("gemini", other);
    keyring.answer(false);
    ASSERT_TRUE(test::waitFor([&] { return readAhead && editor && other; }));
    EXPECT_EQ(keyring.prompts(), 1);
    for (const auto& answer : {readAhead, editor, other}) EXPECT_EQ(answer->status, SecretStore::Status::Error);
    EXPECT_TRUE(KeyStore::readFailed("openai"));
    EXPECT_TRUE(KeyStore::readFailed("gemini"));

    std::optional<KeyStore::Lookup> again, behind;
    read("gemini", again);
    ASSERT_TRUE(promptOpens(2));
    std::optional<bool> saved;
    KeyStore::saveLater("sk-2", "openai", nullptr, [&](bool ok) { saved = ok; });
    read("gemini", behind);
    keyring.answer(false);
    // The save is what the user chose to do: it asks, and this time the keyring is unlocked.
    ASSERT_TRUE(promptOpens(3));
    keyring.answer(true);
    ASSERT_TRUE(test::waitFor([&] { return again && saved && behind; }));
    EXPECT_EQ(again->status, SecretStore::Status::Error);
    EXPECT_TRUE(*saved);
    EXPECT_EQ(behind->status, SecretStore::Status::NotFound);
    EXPECT_FALSE(KeyStore::readFailed("gemini"));
    EXPECT_EQ(keyring.prompts(), 3);
}

// A key typed into a field with the keyring locked: the first keystroke's
// write opens the unlock prompt, and the keystrokes typed while it is open
// wait behind it as one write of the newest value.
TEST_F(KeyStoreUnlockPromptTest, TheWritesOfOneKeyWaitBehindItsPromptAsOne) {
    type("s");
    ASSERT_TRUE(test::waitFor([&] { return keyring.promptOpen(); }));
    for (const QString value : {"sk", "sk-", "sk-l", "sk-li", "sk-live"}) type(value);
    EXPECT_EQ(KeyStore::cached("openai")->value, "sk-live");

    // Unlocked: nothing typed is lost, the newest value comes last.
    keyring.answer(true);
    ASSERT_TRUE(test::waitFor([&] { return fieldAnswers.size() == 2; }));
    EXPECT_EQ(fieldAnswers, QList<bool>({true, true}));
    EXPECT_EQ(keyring.prompts(), 1);
    EXPECT_EQ(keyring.writes(), 2);
    EXPECT_EQ(keyring.item("openai"), "sk-live");
    EXPECT_TRUE(KeyStore::pendingWrites().isEmpty());
}

// The prompt cancelled: the field's waiting writes end with it, in one answer
// to the field (and one to every other caller waiting), and only the user's
// next edit asks the keyring again.
TEST_F(KeyStoreUnlockPromptTest, ACancelledPromptEndsTheKeysWaitingWritesWithOneAnswer) {
    type("s");
    ASSERT_TRUE(test::waitFor([&] { return keyring.promptOpen(); }));
    for (const QString value : {"sk", "sk-", "sk-l"}) type(value);
    std::optional<bool> profileAdded;   // a caller without a context also hears the end
    KeyStore::saveLater("sk-li", "openai", nullptr, [&](bool saved) { profileAdded = saved; });
    type("sk-live");

    keyring.answer(false);
    ASSERT_TRUE(KeyStore::waitForBackground(test::scaledMs(5000)));
    ASSERT_TRUE(test::waitFor([&] { return profileAdded.has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(keyring.prompts(), 1);
    EXPECT_EQ(fieldAnswers, QList<bool>({false}));
    EXPECT_FALSE(*profileAdded);
    EXPECT_FALSE(KeyStore::cached("openai"));
    EXPECT_TRUE(KeyStore::pendingWrites().isEmpty());

    type("sk-live-2");
    ASSERT_TRUE(test::waitFor([&] { return keyring.prompts() == 2 && keyring.promptOpen(); }));
    keyring.answer(true);
    ASSERT_TRUE(test::waitFor([&] { return fieldAnswers.size() == 2; }));
    EXPECT_TRUE(fieldAnswers.last());
    EXPECT_EQ(keyring.item("openai"), "sk-live-2");
}

namespace {

// Made before the keyring's state and so destroyed after it at exit: only
// then does the held call go on, as a read waiting for an unlock prompt would
// when the user answers while the program ends.
struct AnswerAtExit {
    MemorySecretStore* keyring = nullptr;
    ~AnswerAtExit() {
        if (!keyring) return;
        keyring->release();
        KeyStore::waitForBackground();
    }
};

}  // namespace

// A call still running on the keyring's thread when the process ends finds
// everything it touches still there. In its own process, started afresh.
TEST(KeyStoreExitTest, ACallAnsweredWhileTheProcessEndsTouchesNothingGone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static AnswerAtExit answerAtExit;
            auto* keyring = new MemorySecretStore;   // as the application's, it outlives the calls
            keyring->items.insert("openai", "sk-1");
            KeyStore::setBackend(keyring);
            // The cache holds something, as it does once a page has read its key.
            if (KeyStore::lookup("openai").status != SecretStore::Status::Ok) std::_Exit(100);
            keyring->hold();
            answerAtExit.keyring = keyring;
            KeyStore::lookupLater("gemini", nullptr, {});
            if (!test::waitFor([&] { return keyring->waiting > 0; })) std::_Exit(101);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, "fast");
}
