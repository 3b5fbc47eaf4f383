#pragma once

#include "browser/web/DownloadNames.h"

#include <QObject>
#include <QString>

class QWebEngineProfile;

namespace nubo {

class WexaBrowserTabs;

// The web engine's website data for the three browsing modes: one named,
// persistent profile for normal browsing, one off-the-record profile for the
// private mode's data id (kept while the application runs, never written),
// and a new off-the-record profile for each incognito view. Profiles live here, longer
// than any page that uses them; their folders lie under the data folder.
class BrowserProfiles : public QObject {
    Q_OBJECT
public:
    BrowserProfiles(WexaBrowserTabs& state, QString dataFolder, QObject* parent = nullptr);
    ~BrowserProfiles() override;

    // The profile of the store's current mode; null while incognito, where
    // each view makes its own.
    QWebEngineProfile* currentProfile();
    QWebEngineProfile* normalProfile();
    QWebEngineProfile* privateProfile();

    // Names on the Desktop, shared by every view so concurrent downloads differ.
    DownloadNames& downloadNames() { return m_names; }

    static void configure(QWebEngineProfile* profile);

private:
    QWebEngineProfile* persistentProfile(const QString& name);

    WexaBrowserTabs& m_state;
    QString m_folder;
    QWebEngineProfile* m_normal = nullptr;
    QWebEngineProfile* m_private = nullptr;
    QString m_privateName;
    DownloadNames m_names;
};

}  // namespace nubo
