#pragma once

#include "ui/Theme.h"

#include <QObject>

class QDBusPendingCallWatcher;
class QDBusVariant;

namespace nubo {

// The desktop's light or dark preference, followed live: the portal's
// "color-scheme" (asked without blocking, again when a portal appears, then
// every SettingChanged it sends) and GNOME's setting, read once, for desktops
// without a portal.
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    explicit DesktopColorScheme(QObject* parent = nullptr);

    const DesktopScheme& scheme() const { return m_scheme; }

    // GNOME's "color-scheme", empty where its schema is not installed.
    static QString gnomeColorScheme();

signals:
    void changed();

private slots:
    void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void askPortal();
    void portalAnswered(QDBusPendingCallWatcher* call);
    void setPortal(std::optional<uint> answer);

    DesktopScheme m_scheme;
};

}  // namespace nubo
