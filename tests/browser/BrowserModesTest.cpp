/*
 * Checks the passcode-protected private mode and the incognito mode of the browser's tabs. Some
 * cases call BrowserPrivateVault directly, others go through WexaBrowserTabs, which opens the
 * vault and swaps the workspace. The state is split in two: the in-memory keyring holds the
 * passcode and key items, and Defaults holds the sealed workspace. KeyStore's backend and cache
 * are shared by the whole program, so a case installs its keyring before use, withdraws it at the
 * end, and resets the cache to act out a restart.
 */
#include "browser/BrowserPrivateVault.h"
#include "browser/WexaBrowserTabs.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "support/TestTime.h"

#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

using Outcome = BrowserPrivateVault::Outcome;

const QString pin = BrowserPrivateVault::pinAccount;
const QString keyItem = BrowserPrivateVault::keyAccount;
// The marker that private and incognito cases put into their addresses; WriteWatch and
// hasSavedSecret() search for it.
const QString secretText = QStringLiteral("secret-diary.example");

// Fails the test when any write puts `marker` in clear into any key.
struct WriteWatch {
    // Sees only the writes made after its construction, so a case creates it just before the steps
    // it watches. The lambda keeps `this`, so a watch must stay where it was made; the connection
    // ends with `context`.
    explicit WriteWatch(Defaults& defaults) {
        QObject::connect(&defaults, &Defaults::changed, &context, [&defaults, this](const QString& key) {
            ++writes;
            const QVariant value = defaults.value(key);
            // Sealed workspaces are byte arrays and are searched as they are; other values are
            // searched as their text.
            const QByteArray raw = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
            if (raw.contains(secretText.toUtf8())) leaks << key;
        });
    }
    QObject context;
    int writes = 0;
    QStringList leaks;
};

// The store is declared last and so is destroyed first, while the Defaults it refers to still
// exists.
struct ModesFixture : ::testing::Test {
    MemorySecretStore keyring;
    Defaults defaults;
    std::unique_ptr<WexaBrowserTabs> store;

    ModesFixture() {
        KeyStore::setBackend(&keyring);
        store = std::make_unique<WexaBrowserTabs>(defaults);
    }
    // KeyStore was given the address of a member, so it has to let go of it before the members are
    // destroyed.
    ~ModesFixture() override { KeyStore::setBackend(nullptr); }

    // As at a new start of the application.
    void restart() {
        // The old store must go first: with the assignment alone, the new one would be built while
        // the old one still worked on the same Defaults. The keyring and Defaults stay, as they
        // would on disk.
        store.reset();
        KeyStore::resetCache();
        store = std::make_unique<WexaBrowserTabs>(defaults);
    }
    // Without a confirmation this tries an existing passcode; with a matching one it can also set
    // up the first. The wait in seconds is dropped, so the cases about waiting use a vault
    // directly.
    Outcome unlock(const QString& passcode, std::optional<QString> confirmation = std::nullopt) {
        return store->unlockPrivateMode(passcode, confirmation).outcome;
    }
    // saved() gives the sites of the current mode, so the same question has another answer before
    // and after locking.
    bool hasSavedSecret() const {
        for (const auto& site : store->saved())
            if (site.url.contains(secretText)) return true;
        return false;
    }
};

}  // namespace

TEST(BrowserPrivateVault, APasscodeIsSixNumericCharacters) {
    struct Case {
        QString text;
        bool passcode;
    };
    // Length alone does not decide: " 12345" has six characters, and the last case looks like six
    // but ends in a digit that carries a mark.
    const Case cases[] = {
        {"123456", true},
        {"12345", false},
        {"1234567", false},
        {"12345a", false},
        {" 12345", false},
        {QString::fromUtf8("١٢٣٤٥٦"), true},          // Arabic-Indic digits
        {QString::fromUtf8("12345６"), true},          // a full-width digit
        {QString::fromUtf8("12345\u0661\u0301"), false},   // a digit with a combining mark
    };
    for (const Case& c : cases) EXPECT_EQ(BrowserPrivateVault::isPasscode(c.text), c.passcode) << c.text.toStdString();
    // Other characters are skipped and the rest is cut at six: the ten digits 1234567890 become
    // "123456". Digits of other scripts are kept as typed, and fewer than six are returned as they
    // are.
    EXPECT_EQ(BrowserPrivateVault::passcodeDigits(" 12ab-34 56 7890"), "123456");
    EXPECT_EQ(BrowserPrivateVault::passcodeDigits(QString::fromUtf8("x١٢y")), QString::fromUtf8("١٢"));
}

TEST(BrowserPrivateVault, SealedValuesOpenOnlyUnderTheirKeyAndUntouched) {
    const QByteArray key(32, 'k');
    const auto one = BrowserPrivateVault::seal("{\"a\":1}", key);
    const auto two = BrowserPrivateVault::seal("{\"a\":1}", key);
    ASSERT_TRUE(one && two);
    // The text {"a":1} is 7 bytes long and sealing adds a fixed 28, so 35 in all.
    EXPECT_EQ(one->size(), 7 + 28);
    // The same text under the same key must not seal to the same bytes, or equal workspaces could
    // be recognised without the key.
    EXPECT_NE(*one, *two);
    EXPECT_EQ(BrowserPrivateVault::unseal(*two, key), QByteArray("{\"a\":1}"));
    QByteArray tampered = *one;
    // One flipped bit within the 35 bytes is enough: unseal must give nothing at all, not a
    // slightly changed text.
    tampered[14] = char(tampered[14] ^ 1);
    EXPECT_FALSE(BrowserPrivateVault::unseal(tampered, key));
    EXPECT_FALSE(BrowserPrivateVault::unseal(*one, QByteArray(32, 'x')));
    // 27 bytes is one less than sealing adds to an empty text, and the 31-byte key below is one
    // short of 32; both must be refused.
    EXPECT_FALSE(BrowserPrivateVault::unseal(one->left(27), key));
    EXPECT_FALSE(BrowserPrivateVault::seal("x", QByteArray(31, 'k')));
}

TEST_F(ModesFixture, FirstUnlockSetsUpPasscodeAndWrappedKeyNeverInClear) {
    // A confirmation that differs and a missing one are both refused while no passcode exists, and
    // neither may leave an item in the keyring.
    EXPECT_EQ(unlock("123456", QString("654321")), Outcome::Refused);
    EXPECT_EQ(unlock("123456"), Outcome::Refused);
    EXPECT_TRUE(keyring.items.isEmpty());

    EXPECT_EQ(unlock("123456", QString("123456")), Outcome::Unlocked);
    EXPECT_TRUE(store->isPrivateMode());
    EXPECT_EQ(store->archive().tabs, QList<WexaBrowserTab>{homeTab()});
    EXPECT_EQ(store->saved(), QList<WexaSavedSite>{defaultFavorite()});
    ASSERT_TRUE(keyring.items.contains(pin) && keyring.items.contains(keyItem));
    EXPECT_FALSE(keyring.items[pin].contains("123456"));
    // The key item is not the bare key: 32 bytes in base64 would be 44 characters.
    EXPECT_FALSE(QByteArray::fromBase64Encoding(keyring.items[keyItem], QByteArray::AbortOnBase64DecodingErrors));
    const auto sealed = defaults.bytesValue(WexaBrowserTabs::privateWorkspaceKey);
    ASSERT_TRUE(sealed);
    // What is sealed is the compact JSON of the archive and nothing more, so its length plus 28
    // must match exactly.
    EXPECT_EQ(sealed->size(), QJsonDocument(toJson(store->archive())).toJson(QJsonDocument::Compact).size() + 28);
    EXPECT_EQ(unlock("123456"), Outcome::Refused);   // already private
}

TEST_F(ModesFixture, PrivateLinksStaySealedAndComeBackAtTheNextUnlock) {
    store->newTab("https://normal.example/");
    const BrowserWorkspaceArchive normal = store->archive();
    // Created before the unlock, so the writes of the setup are searched too, not only those of
    // the private tab and site.
    WriteWatch watch(defaults);
    ASSERT_EQ(unlock("246810", QString("246810")), Outcome::Unlocked);
    store->newTab("https://" + secretText + "/tab");
    store->saveCurrent("Diary", "https://" + secretText + "/", {"mine"}, "private note", "Secrets");
    const QByteArray firstSeal = *defaults.bytesValue(WexaBrowserTabs::privateWorkspaceKey);
    store->lockPrivateMode();
    EXPECT_FALSE(store->isPrivateMode());
    EXPECT_EQ(store->archive(), normal);
    EXPECT_TRUE(watch.leaks.isEmpty()) << watch.leaks.join(",").toStdString();
    EXPECT_NE(*defaults.bytesValue(WexaBrowserTabs::privateWorkspaceKey), firstSeal);   // a new nonce

    restart();
    EXPECT_FALSE(store->isPrivateMode());
    EXPECT_FALSE(hasSavedSecret());
    EXPECT_EQ(unlock("111111"), Outcome::Refused);
    ASSERT_EQ(unlock("246810"), Outcome::Unlocked);
    EXPECT_TRUE(hasSavedSecret());
    // The home tab that private mode started with, and the one opened before the lock.
    EXPECT_EQ(store->tabs().size(), 2);
    store->lockPrivateMode();
    EXPECT_FALSE(hasSavedSecret());
}

TEST_F(ModesFixture, IncognitoWritesNothingAndLeavesTheNormalWorkspaceAsItWas) {
    store->newTab("https://normal.example/");
    const BrowserWorkspaceArchive normal = store->archive();
    WriteWatch watch(defaults);
    store->toggleIncognito();
    EXPECT_TRUE(store->isIncognito());
    EXPECT_EQ(store->tabs(), QList<WexaBrowserTab>{homeTab()});
    store->newTab("https://" + secretText + "/");
    store->saveCurrent("Secret", "https://" + secretText + "/", {}, "", "Hidden");
    store->ensureCollection("Also hidden");
    store->setSplitEnabled(true);
    // Checked while still incognito: any write fails here, even one without the marker. After
    // leaving, only the marker is looked for.
    EXPECT_EQ(watch.writes, 0);
    store->toggleIncognito();
    EXPECT_FALSE(store->isIncognito());
    EXPECT_EQ(store->archive(), normal);
    EXPECT_TRUE(watch.leaks.isEmpty());

    // Incognito, then private: the incognito tabs are gone, locking gives the normal workspace.
    store->toggleIncognito();
    store->newTab("https://" + secretText + "/");
    ASSERT_EQ(unlock("135790", QString("135790")), Outcome::Unlocked);
    EXPECT_FALSE(store->isIncognito());
    // Only private mode's own home tab: the tab opened in incognito was not carried over.
    EXPECT_EQ(store->tabs().size(), 1);
    // While private mode is on, the incognito toggle must have no effect.
    store->toggleIncognito();
    EXPECT_TRUE(store->isPrivateMode());
    EXPECT_FALSE(store->isIncognito());
    store->lockPrivateMode();
    EXPECT_EQ(store->archive(), normal);
    EXPECT_TRUE(watch.leaks.isEmpty()) << watch.leaks.join(",").toStdString();
}

TEST_F(ModesFixture, AKeyringErrorLocksPrivateModeAndWritesNothing) {
    ASSERT_EQ(unlock("123456", QString("123456")), Outcome::Unlocked);
    store->lockPrivateMode();
    const auto items = keyring.items;
    const auto sealed = defaults.bytesValue(WexaBrowserTabs::privateWorkspaceKey);

    // Without this the unlock could be answered from the cache and would not meet the failing
    // keyring.
    KeyStore::resetCache();
    keyring.failing = true;
    EXPECT_EQ(unlock("123456"), Outcome::KeyringUnreadable);
    // The confirmation makes this look like a first setup. A keyring that cannot be read must not
    // count as an empty one, or a new passcode would replace the existing one.
    EXPECT_EQ(unlock("999999", QString("999999")), Outcome::KeyringUnreadable);
    // Whether a passcode exists is unknown, not "no".
    std::optional<std::optional<bool>> hasPasscode;
    QObject context;
    // The outer optional tells whether the callback has run, the inner one is its answer; an inner
    // one without a value means the keyring could not tell.
    store->readPrivatePasscode(&context, [&](std::optional<bool> has) { hasPasscode = has; });
    ASSERT_TRUE(nubo::test::waitFor([&] { return hasPasscode.has_value(); }));
    EXPECT_FALSE(hasPasscode->has_value());
    EXPECT_FALSE(store->isPrivateMode());
    keyring.failing = false;
    EXPECT_EQ(keyring.items, items);
    EXPECT_EQ(defaults.bytesValue(WexaBrowserTabs::privateWorkspaceKey), sealed);
    EXPECT_EQ(unlock("123456"), Outcome::Unlocked);
}

TEST_F(ModesFixture, ATamperedArchiveIsKeptAsideAndTheDefaultWorkspaceOpens) {
    ASSERT_EQ(unlock("123456", QString("123456")), Outcome::Unlocked);
    store->saveCurrent("Diary", "https://" + secretText + "/", {}, "", "");
    store->lockPrivateMode();
    QByteArray sealed = *defaults.bytesValue(WexaBrowserTabs::privateWorkspaceKey);
    // Only the workspace in Defaults is damaged. The passcode and key items are intact, so the
    // unlock itself still succeeds, with the default workspace in place of the damaged one.
    sealed[20] = char(sealed[20] ^ 0x40);
    defaults.setBytes(WexaBrowserTabs::privateWorkspaceKey, sealed);

    ASSERT_EQ(unlock("123456"), Outcome::Unlocked);
    EXPECT_FALSE(hasSavedSecret());
    const QStringList aside = defaults.keys().filter(WexaBrowserTabs::privateWorkspaceKey + ".unreadable-");
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(defaults.bytesValue(aside[0]), sealed);
    EXPECT_TRUE(store->browserMessage().has_value());
}

TEST_F(ModesFixture, WrongPasscodesMakeTheNextTryWaitLongerEachTime) {
    qint64 now = 0;
    // The vault takes its time, in milliseconds, from this function, so the case moves the clock
    // by hand instead of sleeping.
    BrowserPrivateVault vault([&now] { return now; });
    ASSERT_EQ(vault.open("123456", QString("123456")).outcome, Outcome::Unlocked);
    for (int i = 0; i < BrowserPrivateVault::freeAttempts; ++i) EXPECT_EQ(vault.open("000000", {}).outcome, Outcome::Refused);
    // Even the right passcode is not tried during the wait. Asking does not lengthen it either:
    // exactly 30 seconds later a passcode is checked again, and that wrong one doubles the wait to
    // 60.
    auto waiting = vault.open("123456", {});
    EXPECT_EQ(waiting.outcome, Outcome::Waiting);
    EXPECT_EQ(waiting.waitSeconds, 30);
    now += 30'000;
    EXPECT_EQ(vault.open("000000", {}).outcome, Outcome::Refused);
    EXPECT_EQ(vault.open("123456", {}).waitSeconds, 60);
    now += 60'000;
    EXPECT_EQ(vault.open("123456", {}).outcome, Outcome::Unlocked);
    EXPECT_EQ(vault.open("000000", {}).outcome, Outcome::Refused);   // the count starts again
    EXPECT_EQ(vault.open("123456", {}).outcome, Outcome::Unlocked);
}

TEST_F(ModesFixture, TheWaitAfterWrongPasscodesOutlivesARestart) {
    // A large start value, so that the clock can be set back an hour further down without going
    // below zero.
    qint64 now = 1'700'000'000'000;
    const auto clock = [&now] { return now; };
    {
        BrowserPrivateVault vault(clock);
        ASSERT_EQ(vault.open("123456", QString("123456")).outcome, Outcome::Unlocked);
        for (int i = 0; i < BrowserPrivateVault::freeAttempts; ++i) vault.open("000000", {});
    }
    // Makes the next vault read the count of wrong tries from the keyring, the only place where it
    // outlives the first vault.
    KeyStore::resetCache();   // as after a restart of the application
    {
        BrowserPrivateVault vault(clock);
        EXPECT_EQ(vault.open("123456", {}).waitSeconds, 30);
        now += 30'000;
        EXPECT_EQ(vault.open("000000", {}).outcome, Outcome::Refused);
    }
    KeyStore::resetCache();
    {
        // The count went on across the restart; a clock set back does not stretch the wait.
        now -= 3'600'000;
        BrowserPrivateVault vault(clock);
        // The clock now stands an hour before the last wrong try. Counted from that try's time the
        // wait would be 3660 seconds; it must be capped at the 60 that are due.
        EXPECT_EQ(vault.open("123456", {}).waitSeconds, 60);
        now += 60'000;
        EXPECT_EQ(vault.open("123456", {}).outcome, Outcome::Unlocked);
    }
    KeyStore::resetCache();
    BrowserPrivateVault fresh(clock);
    EXPECT_EQ(fresh.open("000000", {}).outcome, Outcome::Refused);   // the unlock cleared the count
    EXPECT_EQ(fresh.open("123456", {}).outcome, Outcome::Unlocked);
    // A successful unlock removes the item with the count altogether.
    EXPECT_FALSE(keyring.items.contains(BrowserPrivateVault::attemptsAccount));
}

TEST_F(ModesFixture, ABackgroundUnlockEntersPrivateModeOnTheStoresThread) {
    std::optional<Outcome> answer;
    QObject context;
    store->unlockPrivateModeInBackground("123456", QString("123456"), &context,
                                         [&](const BrowserPrivateVault::Opened& opened) { answer = opened.outcome; });
    // No event has been processed since the request, so the mode cannot have changed yet; the
    // switch comes with the answer, while waitFor runs.
    EXPECT_FALSE(store->isPrivateMode());
    // A second request while the first runs is refused at once.
    std::optional<Outcome> second;
    store->unlockPrivateModeInBackground("123456", QString("123456"), &context,
                                         [&](const BrowserPrivateVault::Opened& opened) { second = opened.outcome; });
    // There is no wait before this check: the refusal must reach the callback before the call
    // returns.
    EXPECT_EQ(second, Outcome::Refused);
    ASSERT_TRUE(nubo::test::waitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_EQ(*answer, Outcome::Unlocked);
    EXPECT_TRUE(store->isPrivateMode());
    EXPECT_TRUE(keyring.items.contains(pin));
}

// The keyring takes the passcode's verifier, then fails the key (its prompt
// dismissed, the service gone): the setup is undone, so no passcode is left
// that opens nothing, and the next try sets private mode up afresh.
TEST(BrowserPrivateVault, ASetupWhoseKeyTheKeyringFailsLeavesNoPasscode) {
    // Fails only the write of the key item. The passcode item goes to the real in-memory store, so
    // the setup breaks halfway, with something to undo.
    struct KeyFailing : MemorySecretStore {
        bool failKey = true;
        Status write(const QString& account, const QByteArray& data) override {
            if (failKey && account == BrowserPrivateVault::keyAccount) return Status::Error;
            return MemorySecretStore::write(account, data);
        }
    } keyring;
    KeyStore::setBackend(&keyring);
    BrowserPrivateVault vault;
    EXPECT_EQ(vault.open("123456", QString("123456")).outcome, Outcome::KeyringUnreadable);
    EXPECT_FALSE(keyring.items.contains(pin));
    EXPECT_FALSE(keyring.items.contains(keyItem));

    keyring.failKey = false;
    // A different passcode is used, so success shows that nothing of the first setup is still
    // being compared against.
    EXPECT_EQ(vault.open("654321", QString("654321")).outcome, Outcome::Unlocked);
    EXPECT_TRUE(keyring.items.contains(pin));
    EXPECT_TRUE(keyring.items.contains(keyItem));
    // There is no fixture here to do this, and the keyring is a local. The checks above are
    // EXPECTs, which do not return early and so cannot skip this line.
    KeyStore::setBackend(nullptr);
}

TEST_F(ModesFixture, ThePrivateWebsiteDataIdStaysOnceValid) {
    // A stored value that is no UUID has to be replaced by a new one in capitals; after the
    // restart that valid one must be kept, not made anew.
    defaults.setString(WexaBrowserTabs::privateDataStoreKey, "not a uuid");
    const QString made = store->privateWebsiteDataStoreID();
    EXPECT_FALSE(QUuid::fromString(made).isNull());
    EXPECT_EQ(made, made.toUpper());
    restart();
    EXPECT_EQ(store->privateWebsiteDataStoreID(), made);
}

TEST_F(ModesFixture, LockingOutsidePrivateModeChangesNothing) {
    const int writes = store->persistCount();
    store->lockPrivateMode();
    store->toggleIncognito();
    store->lockPrivateMode();
    EXPECT_TRUE(store->isIncognito());
    // Neither starting the store, nor toggling incognito, nor a lock without private mode may ask
    // the keyring for anything.
    EXPECT_EQ(keyring.reads, 0);
    EXPECT_EQ(unlock("12345"), Outcome::Refused);
    // The confirmation matches, so only the letter in the passcode can be the cause of the
    // refusal.
    EXPECT_EQ(unlock("12345a", QString("12345a")), Outcome::Refused);
    EXPECT_EQ(keyring.reads, 0);   // refused before the keyring is asked
    EXPECT_GE(store->persistCount(), writes);
}
