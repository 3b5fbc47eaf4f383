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

// GNOME's interface settings, when their schema has the colour scheme; null
// otherwise (asking GSettings for a schema it does not know aborts the process).
GSettings* openGnomeInterfaceSettings() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema) return nullptr;
    GSettings* settings = g_settings_schema_has_key(schema, "color-scheme") ? g_settings_new_full(schema, nullptr, nullptr)
                                                                            : nullptr;
    g_settings_schema_unref(schema);
    return settings;
}

QString colorSchemeOf(GSettings* settings) {
    gchar* text = g_settings_get_string(settings, "color-scheme");
    const QString value = QString::fromUtf8(text);
    g_free(text);
    return value;
}

void gnomeChanged(GSettings*, gchar*, gpointer scheme) { static_cast<DesktopColorScheme*>(scheme)->gnomeSettingChanged(); }

}  // namespace

DesktopColorScheme::DesktopColorScheme(QObject* parent) : QObject(parent) {
    // Kept open: GSettings reports a change made on a desktop without a portal
    // (GNOME's own settings, or "gsettings set") while we run.
    m_gnomeSettings = openGnomeInterfaceSettings();
    if (m_gnomeSettings) {
        m_scheme.gnome = colorSchemeOf(m_gnomeSettings);
        g_signal_connect(m_gnomeSettings, "changed::color-scheme", G_CALLBACK(gnomeChanged), this);
    }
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

DesktopColorScheme::~DesktopColorScheme() {
    if (!m_gnomeSettings) return;
    g_signal_handlers_disconnect_by_data(m_gnomeSettings, this);
    g_object_unref(m_gnomeSettings);
}

void DesktopColorScheme::gnomeSettingChanged() {
    const QString value = colorSchemeOf(m_gnomeSettings);
    if (value == m_scheme.gnome) return;
    m_scheme.gnome = value;
    emit changed();
}

QString DesktopColorScheme::gnomeColorScheme() {
    GSettings* settings = openGnomeInterfaceSettings();
    if (!settings) return {};
    const QString value = colorSchemeOf(settings);
    g_object_unref(settings);
    return value;
}

}  // namespace nubo
