#include "core/KeyStore.h"
#include "platform/linux/LibsecretStore.h"
#include "support/DesktopKeyring.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <optional>

using namespace nubo;
using nubo::test::HeldKeyring;
using nubo::test::itemCount;
using nubo::test::lockKeyring;
using nubo::test::secretTool;
using nubo::test::attributes;

namespace {

using Status = SecretStore::Status;

constexpr const char* childMarker = "NUBO_LIBSECRET_NO_BUS_CHILD";

}  // namespace

TEST(LibsecretStore, StoresReadsReplacesAndDeletesItems) {
    LibsecretStore store;
    const QString account = QStringLiteral("e2e.cycle");

    EXPECT_EQ(store.read(account).status, Status::NotFound);
    EXPECT_EQ(store.remove(account), Status::NotFound);

    ASSERT_EQ(store.write(account, "first"), Status::Ok);
    EXPECT_EQ(store.read(account).data, QByteArray("first"));
    ASSERT_EQ(store.write(account, "second"), Status::Ok);
    const SecretStore::Read replaced = store.read(account);
    EXPECT_EQ(replaced.status, Status::Ok);
    EXPECT_EQ(replaced.data, QByteArray("second"));
    EXPECT_EQ(itemCount(account), 1) << "a replacement must not add a second item";

    // Other tools find the item by service and account, with our label.
    EXPECT_EQ(secretTool(QStringList{QStringLiteral("lookup")} + attributes(account)), QByteArray("second"));
    EXPECT_TRUE(secretTool(QStringList{QStringLiteral("search")} + attributes(account))
                    .contains("label = Nubo: e2e.cycle"));

    // Bytes are kept exactly, including ones that are not text.
    const QByteArray binary("a\0b\xff\xfe", 5);
    ASSERT_EQ(store.write(account, binary), Status::Ok);
    EXPECT_EQ(store.read(account).data, binary);

    EXPECT_EQ(store.remove(account), Status::Ok);
    EXPECT_EQ(store.read(account).status, Status::NotFound);
    EXPECT_EQ(itemCount(account), 0);

    // Accounts are separate items.
    ASSERT_EQ(store.write(QStringLiteral("e2e.one"), "1"), Status::Ok);
    ASSERT_EQ(store.write(QStringLiteral("e2e.two"), "2"), Status::Ok);
    EXPECT_EQ(store.read(QStringLiteral("e2e.one")).data, QByteArray("1"));
    EXPECT_EQ(store.read(QStringLiteral("e2e.two")).data, QByteArray("2"));
}

TEST(LibsecretStore, ReadsItemsStoredByOtherTools) {
    int exitCode = -1;
    secretTool(QStringList{QStringLiteral("store"), QStringLiteral("--label=outside")} +
                   attributes(QStringLiteral("e2e.outside")),
               "from outside", &exitCode);
    ASSERT_EQ(exitCode, 0);
    LibsecretStore store;
    const SecretStore::Read read = store.read(QStringLiteral("e2e.outside"));
    EXPECT_EQ(read.status, Status::Ok);
    EXPECT_EQ(read.data, QByteArray("from outside"));
}

// Without a reachable Secret Service every call is an error, never "no item".
// libsecret keeps its bus connection for the whole process, so the check runs
// in a child process of this program whose session bus address leads nowhere.
TEST(LibsecretStore, UnreachableServiceIsAnErrorNotAMiss) {
    if (qEnvironmentVariableIsSet(childMarker)) {
        LibsecretStore store;
        EXPECT_EQ(store.read(QStringLiteral("e2e.any")).status, Status::Error);
        EXPECT_EQ(store.write(QStringLiteral("e2e.any"), "x"), Status::Error);
        EXPECT_EQ(store.remove(QStringLiteral("e2e.any")), Status::Error);
        KeyStore::setBackend(&store);
        EXPECT_EQ(KeyStore::lookup(QStringLiteral("e2e.any")).status, Status::Error);
        EXPECT_FALSE(KeyStore::save(QStringLiteral("x"), QStringLiteral("e2e.any")));
        KeyStore::setBackend(nullptr);
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(childMarker), QStringLiteral("1"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/nubo-no-bus"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LibsecretStore.UnreachableServiceIsAnErrorNotAMiss")});
    ASSERT_TRUE(child.waitForFinished(nubo::test::scaledMs(60000)));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

// The private session has no prompter, so the service dismisses each unlock
// prompt at once, as a user's Cancel does; libsecret then answers with no value,
// no removal and no error. A key still stored is no missing key.
TEST(LibsecretStore, ADismissedUnlockPromptIsAnErrorNotAMiss) {
    LibsecretStore store;
    const QString locked = QStringLiteral("e2e.locked");
    const QString absent = QStringLiteral("e2e.absent");
    ASSERT_EQ(store.write(locked, "sk-locked"), Status::Ok);
    ASSERT_TRUE(lockKeyring());

    EXPECT_EQ(store.read(locked).status, Status::Error);
    EXPECT_EQ(store.remove(locked), Status::Error);
    // Nothing stored asks for no unlocking: still a plain miss.
    EXPECT_EQ(store.read(absent).status, Status::NotFound);
    EXPECT_EQ(store.remove(absent), Status::NotFound);

    KeyStore::setBackend(&store);
    EXPECT_EQ(KeyStore::lookup(locked).status, Status::Error);
    EXPECT_TRUE(KeyStore::readFailed(locked));
    EXPECT_FALSE(KeyStore::save(QString(), locked)) << "a key left in the keyring was said deleted";
    KeyStore::setBackend(nullptr);
    EXPECT_EQ(itemCount(locked), 1);
}

TEST(LibsecretStore, KeyStoreKeepsSecretsInTheKeyring) {
    LibsecretStore store;
    KeyStore::setBackend(&store);
    const QString account = QStringLiteral("e2e.keystore");

    EXPECT_EQ(KeyStore::lookup(account).status, Status::NotFound);
    ASSERT_TRUE(KeyStore::save(QStringLiteral("sk-one \u00e9"), account));
    ASSERT_TRUE(KeyStore::save(QStringLiteral("sk-two \u00e9"), account));
    EXPECT_EQ(KeyStore::load(account), QStringLiteral("sk-two \u00e9"));

    // What the cache says is what the keyring holds.
    KeyStore::resetCache();
    EXPECT_EQ(KeyStore::load(account), QStringLiteral("sk-two \u00e9"));
    EXPECT_EQ(secretTool(QStringList{QStringLiteral("lookup")} + attributes(account)),
              QStringLiteral("sk-two \u00e9").toUtf8());

    ASSERT_TRUE(KeyStore::save(QString(), account));
    EXPECT_FALSE(KeyStore::load(account));
    EXPECT_TRUE(KeyStore::save(QString(), account));   // deleting nothing succeeds
    KeyStore::resetCache();
    EXPECT_EQ(KeyStore::lookup(account).status, Status::NotFound);
    EXPECT_EQ(store.read(account).status, Status::NotFound);

    // An item that is not text loads as absent.
    ASSERT_EQ(store.write(QStringLiteral("e2e.nottext"), QByteArray("\xff\xfe", 2)), Status::Ok);
    EXPECT_EQ(KeyStore::lookup(QStringLiteral("e2e.nottext")).status, Status::NotFound);
    KeyStore::setBackend(nullptr);
}

// The keyring is locked and the first read's unlock prompt is dismissed: the
// reads asked for while it was open take that answer and ask the keyring
// nothing, so the user meets one prompt.
TEST(LibsecretStore, ReadsQueuedBehindADismissedUnlockPromptPromptNoMore) {
    HeldKeyring keyring;
    const QString locked = QStringLiteral("e2e.locked-queued");
    ASSERT_EQ(keyring.write(locked, "sk-locked"), Status::Ok);
    ASSERT_TRUE(lockKeyring());
    KeyStore::setBackend(&keyring);

    std::optional<KeyStore::Lookup> first, again, other;
    KeyStore::lookupLater(locked, nullptr, [&](const KeyStore::Lookup& found) { first = found; });
    ASSERT_TRUE(nubo::test::waitFor([&] { return keyring.waiting.load(); }));
    KeyStore::lookupLater(locked, nullptr, [&](const KeyStore::Lookup& found) { again = found; });
    KeyStore::lookupLater(QStringLiteral("e2e.other-key"), nullptr,
                          [&](const KeyStore::Lookup& found) { other = found; });
    keyring.let();
    ASSERT_TRUE(nubo::test::waitFor([&] { return first && again && other; }, 15000));
    EXPECT_EQ(first->status, Status::Error);
    EXPECT_EQ(again->status, Status::Error);
    EXPECT_EQ(other->status, Status::Error);
    EXPECT_EQ(keyring.reads, 1);
    KeyStore::setBackend(nullptr);
}
