#include "builder/output/document/HtmlFilePreview.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>

namespace nubo {

namespace {

// Accepts the first navigation (the page's own file) and refuses every later
// one: links, form posts, meta refreshes and redirects alike.
class FirstLoadOnlyPage : public QWebEnginePage {
public:
    FirstLoadOnlyPage(QWebEngineProfile* profile, QUrl url, QObject* parent)
        : QWebEnginePage(profile, parent), m_url(std::move(url)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (!isMainFrame) return false;
        if (m_navigated) return false;
        m_navigated = true;
        return url == m_url;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    QUrl m_url;
    bool m_navigated = false;
};

QString folderOf(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteDir().absolutePath());
}

}  // namespace

LocalFolderRequestInterceptor::LocalFolderRequestInterceptor(const QString& folder, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), m_folder(QDir::cleanPath(folder)) {}

bool LocalFolderRequestInterceptor::allows(const QString& folder, const QUrl& url) {
    if (!url.isLocalFile() || !url.host().isEmpty()) return false;
    const QString path = QDir::cleanPath(url.toLocalFile());
    const QString root = QDir::cleanPath(folder);
    if (root.isEmpty() || !path.startsWith(root + QLatin1Char('/'))) return false;
    // A link inside the folder may still lead out of it: the deepest part of
    // the path that exists must resolve inside the folder too.
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    if (realRoot.isEmpty()) return false;
    QString existing = path;
    while (!QFileInfo::exists(existing)) existing = QFileInfo(existing).path();
    const QString real = QFileInfo(existing).canonicalFilePath();
    return real == realRoot || real.startsWith(realRoot + QLatin1Char('/'));
}

void LocalFolderRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (allows(m_folder, info.requestUrl())) return;
    info.block(true);
    // Requests are intercepted on the IO thread.
    QMetaObject::invokeMethod(this, [this, url = info.requestUrl()] { emit blocked(url); }, Qt::QueuedConnection);
}

HtmlFilePreview::HtmlFilePreview(const QString& path, QWidget* parent)
    : QWebEngineView(parent), m_path(path),
      // No storage name: off the record, nothing kept on disk.
      m_profile(new QWebEngineProfile(this)),
      m_interceptor(new LocalFolderRequestInterceptor(folderOf(path), this)) {
    setObjectName(QStringLiteral("outputHtmlPreview"));
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    auto* settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    m_page = new FirstLoadOnlyPage(m_profile, url, this);
    setPage(m_page);
    load(url);
}

HtmlFilePreview::~HtmlFilePreview() {
    // The page must go before the profile it uses.
    setPage(nullptr);
    delete m_page;
    delete m_profile;
}

}  // namespace nubo
