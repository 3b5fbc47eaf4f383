/*
 * Checks the password hashing and the local accounts built on it. An account is one keyring entry
 * holding salt and derived key, while Defaults keeps the last username and whether it is signed
 * in; WexaAccountStore ties the two together and reports each outcome through message(). The tests
 * put an in-memory keyring behind KeyStore, so they can read the stored entries, plant malformed
 * ones or make the keyring fail. Building a second store over the same Defaults stands for a
 * restart.
 */
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "core/PasswordHash.h"
#include "core/WexaAccountStore.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QtConcurrent>

#include <cstdlib>

using namespace nubo;

namespace {

const QString ready = QStringLiteral("Your local Nubo account is ready.");
// One text for a wrong password, an unknown username and a malformed entry, so the answer does not
// reveal which usernames exist.
const QString incorrect = QStringLiteral("Username or password is incorrect.");
const QString unreachable = QStringLiteral(
    "Could not reach the system keyring. Make sure it is running and unlocked, then try again.");
const QString password = QStringLiteral("correct horse");

// A keyring that answers reads but refuses to store anything.
class ReadOnlySecretStore : public MemorySecretStore {
public:
    // Reads still come from the base class and find nothing, so registration takes the name as
    // free and gets as far as saving. `items` is left untouched.
    Status write(const QString&, const QByteArray&) override { return Status::Error; }
};

// KeyStore is given a pointer to the fixture's keyring, so it must be set before a store is used
// and cleared before the keyring is destroyed. Both the keyring and the defaults are new for each
// test; within one test they are shared by the stores it builds.
class WexaAccountStoreTest : public ::testing::Test {
protected:
    void SetUp() override { KeyStore::setBackend(&keyring); }
    void TearDown() override { KeyStore::setBackend(nullptr); }

    MemorySecretStore keyring;
    Defaults defaults;   // in memory
};

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

}  // namespace

TEST(PasswordHash, MatchesPublishedPbkdf2HmacSha256Vectors) {
    struct Vector { const char* password; const char* salt; int iterations; const char* key; };
    const Vector vectors[] = {
        {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        // RFC 7914, section 11
        {"passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
    };
    for (const auto& v : vectors) {
        // The expected key also sets the length to ask for. The longer vectors are 64 bytes, two
        // SHA-256 outputs of 32, so they also check how the blocks of a key are joined.
        const QByteArray expected = hex(v.key);
        const auto key = pbkdf2HmacSha256(v.password, v.salt, v.iterations, int(expected.size()));
        // Must be an ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(key) << v.password << " " << v.iterations;
        EXPECT_EQ(key->toHex(), expected.toHex()) << v.password << " " << v.iterations;
    }
    // Zero iterations is refused with no key rather than answered with a weak one.
    EXPECT_FALSE(pbkdf2HmacSha256("p", "s", 0, 32));
}

TEST(PasswordHash, AccountKeysUse210000IterationsAnd32Bytes) {
    QByteArray salt;
    // The bytes 0 to 15. The first is a zero byte, so the salt has to be taken by its length and
    // not as a C string.
    for (int i = 0; i < 16; ++i) salt.append(char(i));
    const auto key = WexaAccountStore::derive(QStringLiteral("correct horse"), salt);
    ASSERT_TRUE(key);
    // Pins the derivation itself. A stored entry holds only salt and key, not the iteration count,
    // so with another count or key length existing accounts would no longer match their passwords.
    EXPECT_EQ(key->toHex(), QByteArray("83195ff91afd0b9b4760d781cbab554d08bb6ca808d825235c20c8e94adb5c68"));
}

TEST(PasswordHash, ConstantTimeEqualsNeedsSameLengthAndBytes) {
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(constantTimeEquals("abc", "abcd"));   // a prefix is not a match
    EXPECT_FALSE(constantTimeEquals("", "a"));
}

// Pool threads may still be ending their use of the crypto library while the
// process exits, so the library must still stand after every exit handler.
TEST(PasswordHash, TheCryptoLibraryOutlastsExit) {
    // The threadsafe style runs the test binary afresh for the child instead of only forking,
    // which matters once other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit handlers run in reverse order of registration, so the one registered first runs last.
    // It asks the library for random bytes at that point and ends the process with 0 if they come,
    // or 3 if not. The pool thread has used the library before std::exit starts the handlers.
    EXPECT_EXIT(
        {
            // Registered before the library starts, so it runs after the library's own handlers.
            std::atexit([] { std::_Exit(secureRandomBytes(16) ? 0 : 3); });
            QtConcurrent::run([] { return pbkdf2HmacSha256("code", "salt", 1000, 32); }).waitForFinished();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    // The flag is global to the test program and would otherwise carry over to later death tests.
    GTEST_FLAG_SET(death_test_style, "fast");
}

TEST_F(WexaAccountStoreTest, RegisterValidatesAndNormalisesTheUsername) {
    struct Case { QString entered; const char* account; };
    const QString invalid = QStringLiteral("Use 3\u201332 letters, numbers, periods, underscores, or hyphens.");
    // Names are trimmed and lowercased before they are stored. The lengths 32 and 33 stand on
    // either side of the upper limit, and "ab" is one short of the lower one. Letters outside
    // ASCII are refused.
    const Case cases[] = {
        {QStringLiteral("  Alice.B_1 \n"), "alice.b_1"},
        {QStringLiteral("a-z"), "a-z"},
        {QString(32, QLatin1Char('x')), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {QStringLiteral("ab"), nullptr},
        {QString(33, QLatin1Char('y')), nullptr},
        {QStringLiteral("alice smith"), nullptr},
        {QStringLiteral("alice@example"), nullptr},
        {QStringLiteral("j\u00f6rg"), nullptr},
        {QStringLiteral("   "), nullptr},
    };
    for (const auto& c : cases) {
        // The defaults carry over between cases, so a store built after an accepted case starts
        // signed in; registering another account has to work from there too.
        WexaAccountStore store(defaults);
        const bool created = store.registerAccount(c.entered, password);
        if (c.account) {
            EXPECT_TRUE(created) << c.entered.toStdString();
            EXPECT_EQ(store.currentUsername(), QString::fromLatin1(c.account));
            EXPECT_TRUE(keyring.items.contains(QStringLiteral("wexa.local.user.") + c.account));
        } else {
            EXPECT_FALSE(created) << c.entered.toStdString();
            EXPECT_EQ(store.message(), invalid) << c.entered.toStdString();
        }
    }
    // One entry for each of the three accepted names, so the refused ones stored nothing.
    EXPECT_EQ(keyring.items.size(), 3);
}

TEST_F(WexaAccountStoreTest, RegisterStoresSaltedHashAndSignsIn) {
    WexaAccountStore store(defaults);
    // Has to be attached before registering, or the signal would be missed. A count of one shows
    // that registering signs in with a single change.
    QSignalSpy authenticated(&store, &WexaAccountStore::isAuthenticatedChanged);
    ASSERT_TRUE(store.registerAccount(QStringLiteral("alice"), password));

    EXPECT_EQ(store.message(), ready);
    EXPECT_TRUE(store.isAuthenticated());
    EXPECT_EQ(authenticated.count(), 1);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("wexaLocalSignedIn")), true);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("wexaLocalUsername")), QStringLiteral("alice"));

    const QByteArray stored = keyring.items.value(QStringLiteral("wexa.local.user.alice"));
    // 24 characters of Base64 salt, a dot, and the 44 that a 32-byte key takes: 24 + 1 + 44 = 69.
    EXPECT_EQ(stored.size(), 69);
    EXPECT_EQ(stored.indexOf('.'), 24);
    EXPECT_EQ(stored.count('.'), 1);
    const QByteArray salt = QByteArray::fromBase64(stored.left(24));
    // Derives the key again from the password and the stored salt, as sign-in has to. mid(25)
    // starts just after the dot at 24.
    EXPECT_EQ(QByteArray::fromBase64(stored.mid(25)), *WexaAccountStore::derive(password, salt));
    EXPECT_FALSE(stored.contains(password.toUtf8()));

    // Same password, new account: a fresh salt gives a different hash.
    ASSERT_TRUE(store.registerAccount(QStringLiteral("bob"), password));
    EXPECT_NE(keyring.items.value(QStringLiteral("wexa.local.user.bob")).left(24), stored.left(24));

    // "ALICE" folds to the existing "alice", so it is refused, and the entry must keep the first
    // password's hash.
    EXPECT_FALSE(store.registerAccount(QStringLiteral("ALICE"), QStringLiteral("other password")));
    EXPECT_EQ(store.message(), QStringLiteral("That username already exists on this computer. Sign in instead."));
    EXPECT_EQ(keyring.items.value(QStringLiteral("wexa.local.user.alice")), stored);
}

TEST_F(WexaAccountStoreTest, SignInChecksThePasswordAndNeverSaysWhichPartWasWrong) {
    {
        WexaAccountStore setup(defaults);
        ASSERT_TRUE(setup.registerAccount(QStringLiteral("alice"), password));
        // Without this the next store over the same defaults would start signed in, and the
        // isAuthenticated checks below would fail.
        setup.signOut();
    }
    keyring.items.insert(QStringLiteral("wexa.local.user.nodot"), "c2FsdA==");
    keyring.items.insert(QStringLiteral("wexa.local.user.twodots"), "c2FsdA==.a2V5.a2V5");
    keyring.items.insert(QStringLiteral("wexa.local.user.notbase64"), "c2Fsd!==.a2V5");
    keyring.items.insert(QStringLiteral("wexa.local.user.empty"), ".");
    const QByteArray aliceHash = keyring.items.value(QStringLiteral("wexa.local.user.alice"));
    // Keeps alice's real salt and the dot, 25 characters, but follows them with a key of three
    // bytes instead of 32. A comparison that stopped at the shorter length could accept too
    // little.
    keyring.items.insert(QStringLiteral("wexa.local.user.shortkey"), aliceHash.left(25) + "AAAA");

    WexaAccountStore store(defaults);
    struct Case { const char* username; QString password; };
    const Case rejected[] = {
        {"alice", QStringLiteral("correct horsE")},
        {"alice", QString()},
        {"nobody", password},
        {"nodot", password},
        {"twodots", password},
        {"notbase64", password},
        {"empty", password},
        {"shortkey", password},
    };
    for (const auto& c : rejected) {
        EXPECT_FALSE(store.signIn(QString::fromLatin1(c.username), c.password)) << c.username;
        EXPECT_EQ(store.message(), incorrect) << c.username;
        EXPECT_FALSE(store.isAuthenticated());
    }

    // The username is normalised as in registration, and the failed attempts above do not lock the
    // account.
    ASSERT_TRUE(store.signIn(QStringLiteral(" ALICE "), password));
    EXPECT_EQ(store.message(), QStringLiteral("Welcome back, alice."));
    EXPECT_TRUE(store.isAuthenticated());
    EXPECT_EQ(store.currentUsername(), QStringLiteral("alice"));
}

TEST_F(WexaAccountStoreTest, SignedInStateSurvivesRestartAndSignOutKeepsTheUsername) {
    {
        WexaAccountStore store(defaults);
        ASSERT_TRUE(store.registerAccount(QStringLiteral("alice"), password));
    }
    WexaAccountStore restarted(defaults);
    EXPECT_TRUE(restarted.isAuthenticated());
    EXPECT_EQ(restarted.currentUsername(), QStringLiteral("alice"));

    restarted.signOut();
    EXPECT_FALSE(restarted.isAuthenticated());
    EXPECT_EQ(restarted.message(), QStringLiteral("Signed out."));
    // Signing out clears only the signed-in flag. The username stays, both in the store and in the
    // defaults.
    EXPECT_EQ(restarted.currentUsername(), QStringLiteral("alice"));
    EXPECT_EQ(defaults.boolValue(QStringLiteral("wexaLocalSignedIn")), false);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("wexaLocalUsername")), QStringLiteral("alice"));

    WexaAccountStore afterSignOut(defaults);
    EXPECT_FALSE(afterSignOut.isAuthenticated());
    ASSERT_TRUE(afterSignOut.registerAccount(QStringLiteral("bob"), password));
    afterSignOut.signOut();
    ASSERT_TRUE(afterSignOut.signIn(QStringLiteral("alice"), password));
    EXPECT_EQ(afterSignOut.currentUsername(), QStringLiteral("alice"));
}

TEST_F(WexaAccountStoreTest, RegistrationOffersTheLegacyEmailOnlyUntilItWasMoved) {
    // The offer is made after a registration and outlasts signing out, but signing in to an
    // existing account ends it.
    defaults.setString(QStringLiteral("wexaCurrentEmail"), QStringLiteral("old@example.com"));
    WexaAccountStore store(defaults);
    ASSERT_TRUE(store.registerAccount(QStringLiteral("alice"), password));
    EXPECT_EQ(store.legacyEmailToMigrate(), QStringLiteral("old@example.com"));
    store.signOut();
    EXPECT_EQ(store.legacyEmailToMigrate(), QStringLiteral("old@example.com"));
    ASSERT_TRUE(store.signIn(QStringLiteral("alice"), password));
    EXPECT_FALSE(store.legacyEmailToMigrate());

    // Alice registered with this flag unset and got the offer; bob registers with it set and must
    // not.
    defaults.setBool(QStringLiteral("wexaLocalLegacyProfileMoved"), true);
    ASSERT_TRUE(store.registerAccount(QStringLiteral("bob"), password));
    EXPECT_FALSE(store.legacyEmailToMigrate());
}

TEST_F(WexaAccountStoreTest, UnreachableKeyringIsReportedAndNeverTakenForAFreeName) {
    {
        WexaAccountStore setup(defaults);
        ASSERT_TRUE(setup.registerAccount(QStringLiteral("alice"), password));
        setup.signOut();
    }
    const QByteArray aliceHash = keyring.items.value(QStringLiteral("wexa.local.user.alice"));
    // Alice's entry went through KeyStore during setup. Clearing the cache makes the calls below
    // ask the failing keyring instead of being answered from memory.
    KeyStore::resetCache();
    keyring.failing = true;

    WexaAccountStore store(defaults);
    // A failed read must not count as "no such user": registering would then replace alice's entry
    // with one for the new password.
    EXPECT_FALSE(store.registerAccount(QStringLiteral("alice"), QStringLiteral("takeover1")));
    EXPECT_EQ(store.message(), unreachable);
    EXPECT_FALSE(store.signIn(QStringLiteral("alice"), password));
    EXPECT_EQ(store.message(), unreachable);
    EXPECT_FALSE(store.isAuthenticated());
    EXPECT_EQ(defaults.boolValue(QStringLiteral("wexaLocalSignedIn")), false);

    // Errors are not remembered: once the keyring answers, sign-in works.
    keyring.failing = false;
    EXPECT_TRUE(store.signIn(QStringLiteral("alice"), password));
    EXPECT_EQ(keyring.items.value(QStringLiteral("wexa.local.user.alice")), aliceHash);
}

// Needs its own kind of keyring, so it does without the fixture and sets the backend itself.
TEST(WexaAccountStoreKeyring, RefusedSaveLeavesNoAccountAndNoSignIn) {
    ReadOnlySecretStore keyring;
    KeyStore::setBackend(&keyring);
    Defaults defaults;
    WexaAccountStore store(defaults);
    EXPECT_FALSE(store.registerAccount(QStringLiteral("alice"), password));
    EXPECT_EQ(store.message(), QStringLiteral("Could not save your account securely in the system keyring."));
    EXPECT_FALSE(store.isAuthenticated());
    EXPECT_TRUE(keyring.items.isEmpty());
    // Neither key may exist at all, which shows that the defaults are written only after the
    // keyring has accepted the entry.
    EXPECT_FALSE(defaults.contains(QStringLiteral("wexaLocalSignedIn")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("wexaLocalUsername")));
    // Clears the pointer before the local keyring goes out of scope. The checks above are EXPECTs,
    // which carry on after a failure, so this line is still reached.
    KeyStore::setBackend(nullptr);
}
