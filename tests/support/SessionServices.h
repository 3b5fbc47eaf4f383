#pragma once

// The private desktop's session bus (with-desktop.sh) starts none of the
// machine's D-Bus services on its own: a test that needs one asks for it here,
// before anything calls it.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

namespace nubo::test {

// Lets the session bus start the machine's service `name` on demand, the way a
// desktop session's bus does. False without a private desktop or when the
// machine has no such service.
inline bool provideSessionService(const QString& name) {
    const QString folder = qEnvironmentVariable("NUBO_TEST_DBUS_SERVICES");
    if (folder.isEmpty()) return false;
    const QString file = QStringLiteral("dbus-1/services/") + name + QStringLiteral(".service");
    const QString target = QDir(folder).filePath(name + QStringLiteral(".service"));
    if (QFile::exists(target)) return true;
    QString source = QStandardPaths::locate(QStandardPaths::GenericDataLocation, file);
    if (source.isEmpty() && QFile::exists(QStringLiteral("/usr/share/") + file)) source = QStringLiteral("/usr/share/") + file;
    if (source.isEmpty() || !QFile::copy(source, target)) return false;
    // The bus has read its service folder again when the call returns.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")));
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace nubo::test
