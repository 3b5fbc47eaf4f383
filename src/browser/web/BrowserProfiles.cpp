#include "browser/web/BrowserProfiles.h"

#include "browser/WexaBrowserTabs.h"

#include <QDir>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace nubo {

BrowserProfiles::BrowserProfiles(WexaBrowserTabs& state, QString dataFolder, QObject* parent)
    : QObject(parent), m_state(state), m_folder(std::move(dataFolder)) {}

BrowserProfiles::~BrowserProfiles() = default;

void BrowserProfiles::configure(QWebEngineProfile* profile) {
    QWebEngineSettings* settings = profile->settings();
    // Scripts may ask for windows; the view keeps them in the same tab.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
}

QWebEngineProfile* BrowserProfiles::persistentProfile(const QString& name) {
    auto* profile = new QWebEngineProfile(name, this);
    const QString root = QDir(m_folder).filePath(QStringLiteral("Browser/") + name);
    profile->setPersistentStoragePath(root);
    profile->setCachePath(root + QStringLiteral("/Cache"));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    configure(profile);
    return profile;
}

QWebEngineProfile* BrowserProfiles::normalProfile() {
    if (!m_normal) m_normal = persistentProfile(QStringLiteral("normal"));
    return m_normal;
}

QWebEngineProfile* BrowserProfiles::privateProfile() {
    // Off the record: the private mode's site data lives in memory only, for
    // as long as the application runs, so nothing of it is ever on disk in the
    // clear. A new data id (a reset private mode) starts from nothing.
    const QString name = m_state.privateWebsiteDataStoreID();
    if (!m_private || m_privateName != name) {
        // The older profile stays a child until we go: pages may still use it.
        m_private = new QWebEngineProfile(this);
        configure(m_private);
        m_privateName = name;
    }
    return m_private;
}

QWebEngineProfile* BrowserProfiles::currentProfile() {
    if (m_state.isIncognito()) return nullptr;
    return m_state.isPrivateMode() ? privateProfile() : normalProfile();
}

}  // namespace nubo
