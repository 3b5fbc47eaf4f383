// The private desktop every end-to-end case runs on: its session bus starts
// none of the machine's services (a desktop portal or any other would answer
// beside a test's stand-in), only those a test asks for.
#include "support/SessionServices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <gtest/gtest.h>

namespace {

QStringList activatableSessionServices() {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
    QStringList names = reply.arguments().value(0).toStringList();
    names.removeAll(QStringLiteral("org.freedesktop.DBus"));
    return names;
}

}  // namespace

TEST(PrivateDesktopE2E, SessionBusStartsOnlyTheServicesATestAsksFor) {
    EXPECT_EQ(activatableSessionServices(), QStringList());
    // The keyring is started by the desktop itself, not on demand.
    EXPECT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")));

    ASSERT_TRUE(nubo::test::provideSessionService(QStringLiteral("org.a11y.Bus")));
    EXPECT_EQ(activatableSessionServices(), QStringList({QStringLiteral("org.a11y.Bus")}));
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress")));
    EXPECT_TRUE(address.isValid()) << address.error().message().toStdString();
}
