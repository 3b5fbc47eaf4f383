#include "core/KeyStore.h"

#include "core/MemorySecretStore.h"
#include "support/TestTime.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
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
