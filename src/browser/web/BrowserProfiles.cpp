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

QWebEngineProfile* BrowserProfiles::persistentProfile(const QString& name, bool memoryCache) {
    auto* profile = new QWebEngineProfile(name, this);
    const QString root = QDir(m_folder).filePath(QStringLiteral("Browser/") + name);
    profile->setPersistentStoragePath(root);
    profile->setCachePath(root + QStringLiteral("/Cache"));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    if (memoryCache) profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    configure(profile);
    return profile;
}

QWebEngineProfile* BrowserProfiles::normalProfile() {
    if (!m_normal) m_normal = persistentProfile(QStringLiteral("normal"), false);
    return m_normal;
}

QWebEngineProfile* BrowserProfiles::privateProfile() {
    const QString name = QStringLiteral("private-") + m_state.privateWebsiteDataStoreID();
    if (!m_private || m_privateName != name) {
        m_private = persistentProfile(name, true);
        m_privateName = name;
    }
    return m_private;
}

QWebEngineProfile* BrowserProfiles::currentProfile() {
    if (m_state.isIncognito()) return nullptr;
    return m_state.isPrivateMode() ? privateProfile() : normalProfile();
}

}  // namespace nubo
