// The desktop's colour scheme as the application reads it on a real session
// bus: a stand-in portal answers, and GNOME's setting stands in when none does.
#include "support/TestTime.h"
#include "ui/DesktopColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// org.freedesktop.portal.Settings, as far as the appearance goes.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

    uint scheme = 0;

    // Emits SettingChanged the way the portal does.
    void change(const QString& group, const QString& key, uint value) {
        if (group == QStringLiteral("org.freedesktop.appearance") && key == QStringLiteral("color-scheme"))
            scheme = value;
        QDBusMessage signal =
            QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Settings"),
                                       QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection(QStringLiteral("fakePortal")).send(signal);
    }

public slots:
    // The portal wraps the value in a second variant.
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group != QStringLiteral("org.freedesktop.appearance") || key != QStringLiteral("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
};

}  // namespace

TEST(DesktopColorSchemeE2E, ThePortalDecidesAndIsFollowedGnomeAnswersWithoutIt) {
    // GNOME's setting from a key file, so that the test owns it.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    const QString keyfile = qEnvironmentVariable("XDG_CONFIG_HOME") + "/glib-2.0/settings/keyfile";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(keyfile).path()));
    QFile file(keyfile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[org/gnome/desktop/interface]\ncolor-scheme='prefer-dark'\n");
    file.close();

    // No portal on this bus: GNOME's setting decides.
    DesktopColorScheme withoutPortal;
    QTest::qWait(300);   // the unanswered portal question comes back
    EXPECT_EQ(withoutPortal.scheme().gnome, "prefer-dark");
    EXPECT_FALSE(withoutPortal.scheme().portal.has_value());
    EXPECT_EQ(resolvedAppearance(QStringLiteral("System"), withoutPortal.scheme()), Appearance::Dark);
    // A change of GNOME's setting while we run is followed, without a portal too.
    int gnomeChanges = 0;
    QObject::connect(&withoutPortal, &DesktopColorScheme::changed, [&] { ++gnomeChanges; });
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[org/gnome/desktop/interface]\ncolor-scheme='default'\n");
    file.close();
    ASSERT_TRUE(nubo::test::waitFor([&] { return withoutPortal.scheme().gnome == "default"; }, 5000))
        << withoutPortal.scheme().gnome.toStdString();
    EXPECT_EQ(gnomeChanges, 1);
    EXPECT_EQ(resolvedAppearance(QStringLiteral("System"), withoutPortal.scheme()), Appearance::Light);

    // A portal that prefers light wins over GNOME.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fakePortal"));
    ASSERT_TRUE(bus.isConnected());
    FakePortal portal;
    portal.scheme = 2;
    ASSERT_TRUE(bus.registerObject(FakePortal::path, &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    DesktopColorScheme scheme;
    ASSERT_TRUE(nubo::test::waitFor([&] { return scheme.scheme().portal == 2u; }, 5000));
    EXPECT_EQ(resolvedAppearance(QStringLiteral("System"), scheme.scheme()), Appearance::Light);

    // Its changes are followed; other settings are not mistaken for it.
    int changes = 0;
    QObject::connect(&scheme, &DesktopColorScheme::changed, [&] { ++changes; });
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1);
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
    ASSERT_TRUE(nubo::test::waitFor([&] { return scheme.scheme().portal == 1u; }, 5000));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(resolvedAppearance(QStringLiteral("System"), scheme.scheme()), Appearance::Dark);
    // The window that started before the portal follows it too.
    EXPECT_TRUE(nubo::test::waitFor([&] { return withoutPortal.scheme().portal == 1u; }, 5000)) << withoutPortal.scheme().portal.value_or(99);

    bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fakePortal"));
    qunsetenv("GSETTINGS_BACKEND");
}

#include "DesktopColorSchemeE2ETest.moc"
