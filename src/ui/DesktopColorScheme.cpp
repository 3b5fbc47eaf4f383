#include "ui/DesktopColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

// GLib's headers use "signals" as a field name.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace nubo {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal wraps its answer in one variant more than it announces.
std::optional<uint> schemeNumber(QVariant value) {
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok ? std::optional<uint>(number) : std::nullopt;
}

}  // namespace

DesktopColorScheme::DesktopColorScheme(QObject* parent) : QObject(parent) {
    m_scheme.gnome = gnomeColorScheme();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    auto* appearing = new QDBusServiceWatcher(portalService, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(appearing, &QDBusServiceWatcher::serviceRegistered, this, &DesktopColorScheme::askPortal);
    askPortal();
}

void DesktopColorScheme::askPortal() {
    // The signal is bound to the portal's owner at the time of connecting: a
    // portal that starts after us is listened to afresh.
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString changed = QStringLiteral("SettingChanged");
    const char* slot = SLOT(portalSettingChanged(QString, QString, QDBusVariant));
    bus.disconnect(portalService, portalPath, portalInterface, changed, this, slot);
    bus.connect(portalService, portalPath, portalInterface, changed, this, slot);
    // Starting the portal may take a while; the window must not wait for it.
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    auto* call = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &DesktopColorScheme::portalAnswered);
}

void DesktopColorScheme::portalAnswered(QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    if (reply.isError()) return;
    setPortal(schemeNumber(QVariant::fromValue(reply.value())));
}

void DesktopColorScheme::portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != appearanceGroup || key != colorSchemeKey) return;
    setPortal(schemeNumber(QVariant::fromValue(value)));
}

void DesktopColorScheme::setPortal(std::optional<uint> answer) {
    if (m_scheme.portal == answer) return;
    m_scheme.portal = answer;
    emit changed();
}

QString DesktopColorScheme::gnomeColorScheme() {
    // Asking GSettings for a schema it does not know aborts the process.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return {};
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema) return {};
    QString value;
    if (g_settings_schema_has_key(schema, "color-scheme")) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        gchar* text = g_settings_get_string(settings, "color-scheme");
        value = QString::fromUtf8(text);
        g_free(text);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return value;
}

}  // namespace nubo
