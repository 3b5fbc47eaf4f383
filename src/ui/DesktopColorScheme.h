#pragma once

#include "ui/Theme.h"

#include <QObject>

struct _GSettings;
class QDBusPendingCallWatcher;
class QDBusVariant;

namespace nubo {

// The desktop's light or dark preference, followed live: the portal's
// "color-scheme" (asked without blocking, again when a portal appears, then
// every SettingChanged it sends) and GNOME's setting, for desktops without a
// portal (read at start, then on every change GSettings reports).
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    explicit DesktopColorScheme(QObject* parent = nullptr);
    ~DesktopColorScheme() override;

    const DesktopScheme& scheme() const { return m_scheme; }

    // GNOME's "color-scheme", empty where its schema is not installed.
    static QString gnomeColorScheme();
    // Called by GSettings when GNOME's setting changes.
    void gnomeSettingChanged();

signals:
    void changed();

private slots:
    void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void askPortal();
    void portalAnswered(QDBusPendingCallWatcher* call);
    void setPortal(std::optional<uint> answer);

    DesktopScheme m_scheme;
    _GSettings* m_gnomeSettings = nullptr;   // none without GNOME's schema
};

}  // namespace nubo
