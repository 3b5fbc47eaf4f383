#pragma once

#include "apps/desktop/DesktopApp.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>

namespace nubo {

// The installed applications, scanned from the application folders in the
// background and published on the main thread, sorted by name. One scan at a
// time: a refresh asked for while one runs is dropped with its completion.
class DesktopAppCatalog : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const QList<DesktopApp>&)>;

    explicit DesktopAppCatalog(QObject* parent = nullptr);

    const QList<DesktopApp>& apps() const { return m_apps; }
    bool isScanning() const { return m_scanning; }
    // When the last scan was published; invalid before the first.
    QDateTime lastScan() const { return m_lastScan; }

    // Starts a scan unless one runs; `completion` gets the new list on the main thread.
    void refresh(Completion completion);

    // The scan itself (blocking): the launchers below `folders`, lowest
    // priority first, so a later folder's entry replaces an earlier one with
    // the same id and a hidden one masks it.
    static QList<DesktopApp> discover(const QStringList& folders, const QString& locale);
    static QList<DesktopApp> discover();

signals:
    void appsChanged();
    void isScanningChanged(bool scanning);

private:
    QList<DesktopApp> m_apps;
    QDateTime m_lastScan;
    bool m_scanning = false;
};

}  // namespace nubo
