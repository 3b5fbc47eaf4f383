#include "browser/web/WexaWebView.h"

#include "browser/WexaBrowserTabs.h"
#include "browser/web/BrowserProfiles.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QUuid>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

namespace nubo {

// The page's hooks: main-frame navigations, the user's save actions and the
// user's clicks on download links allow their downloads; file uploads go
// through an open dialog.
class WexaWebPage : public QWebEnginePage {
public:
    static inline const QString downloadLinkPrefix = QStringLiteral("nubo-download-link:");

    WexaWebPage(QWebEngineProfile* profile, WexaWebView* view) : QWebEnginePage(profile, view), m_view(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (isMainFrame) m_view->allowDownload(url);
        return true;
    }

    void triggerAction(WebAction action, bool checked) override {
        if (QWebEngineContextMenuRequest* menu = m_view->lastContextMenuRequest()) {
            if (action == DownloadLinkToDisk) m_view->allowDownload(menu->linkUrl());
            if (action == DownloadImageToDisk || action == DownloadMediaToDisk) m_view->allowDownload(menu->mediaUrl());
        }
        QWebEnginePage::triggerAction(action, checked);
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override {
        if (message.startsWith(downloadLinkPrefix)) {
            m_view->downloadLinkClicked(message);
            return;
        }
        QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }

    QStringList chooseFiles(FileSelectionMode mode, const QStringList&, const QStringList&) override {
        if (mode == FileSelectOpenMultiple) return QFileDialog::getOpenFileNames(m_view, WexaWebView::uploadTitle);
        const QString file = QFileDialog::getOpenFileName(m_view, WexaWebView::uploadTitle);
        return file.isEmpty() ? QStringList() : QStringList{file};
    }

private:
    WexaWebView* m_view;
};

namespace {

// Runs in a world of its own, out of the page's reach: a person's click on a
// link with a download attribute (never a script's) reports the link before
// the engine turns it into a download, which goes straight past navigation.
// Installed into each loaded page; injected at document creation it kept an
// image opened as a page from going back.
QString downloadLinkScript(const QString& token) {
    return QStringLiteral(R"((function () {
  if (window.nuboDownloadLinks) return;
  window.nuboDownloadLinks = true;
  document.addEventListener('click', function (event) {
    if (!event.isTrusted || !(event.target instanceof Element)) return;
    const link = event.target.closest('a[download], area[download]');
    if (link && link.href) console.log('%1' + '%2:' + link.href);
  }, true);
})();)").arg(WexaWebPage::downloadLinkPrefix, token);
}

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https");
}

// The engine names a page without a title after its address.
bool isAddressTitle(const QString& title, const QUrl& url) {
    if (title.isEmpty()) return true;
    const QString full = url.toString();
    return title == full || title == url.toString(QUrl::RemoveScheme).mid(2) ||
           title == url.toString(QUrl::RemoveScheme | QUrl::StripTrailingSlash).mid(2);
}

}  // namespace

WexaWebView::WexaWebView(WexaBrowserTabs& state, BrowserProfiles& profiles, const WexaBrowserTab& tab, QWidget* parent)
    : QWebEngineView(parent), m_state(state), m_profiles(profiles), m_id(tab.id) {
    QWebEngineProfile* profile = profiles.currentProfile();
    if (!profile) {
        m_ownProfile = new QWebEngineProfile(this);   // off the record
        BrowserProfiles::configure(m_ownProfile);
        profile = m_ownProfile;
    }
    m_page = new WexaWebPage(profile, this);
    m_clickToken = QUuid::createUuid().toString(QUuid::Id128);
    setPage(m_page);
    // A page that never answers is given up after a minute without progress,
    // as a request's time-out would; the store is not told, as for any failed load.
    m_loadTimer.setSingleShot(true);
    m_loadTimer.setInterval(loadTimeoutMs);
    connect(&m_loadTimer, &QTimer::timeout, this, &QWebEngineView::stop);
    connect(m_page, &QWebEnginePage::loadStarted, &m_loadTimer, qOverload<>(&QTimer::start));
    connect(m_page, &QWebEnginePage::loadProgress, &m_loadTimer, qOverload<>(&QTimer::start));
    connect(m_page, &QWebEnginePage::loadFinished, &m_loadTimer, &QTimer::stop);
    connect(profile, &QWebEngineProfile::downloadRequested, this, &WexaWebView::download);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        // No window or tab is ever made: the address opens here.
        if (isWebAddress(request.requestedUrl())) loadAddress(request.requestedUrl().toString(QUrl::FullyEncoded));
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, &WexaWebView::finished);
    m_state.registerWebView(m_id, this);
    refresh(tab);
}

WexaWebView::~WexaWebView() {
    m_state.unregisterWebView(m_id, this);
    // The page must go before the profile it uses.
    setPage(nullptr);
    delete m_page;
    delete m_ownProfile;
}

void WexaWebView::refresh(const WexaBrowserTab& tab) {
    const double zoom = m_state.zoomFor(m_id);
    if (!qFuzzyCompare(zoomFactor(), zoom)) setZoomFactor(zoom);
    const QString loaded = url().toString(QUrl::FullyEncoded);
    if (tab.url == m_lastRequested || (!loaded.isEmpty() && tab.url == loaded)) return;
    loadAddress(tab.url);
}

void WexaWebView::loadAddress(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isWebAddress(parsed)) return;
    m_lastRequested = url;
    allowDownload(parsed);
    load(parsed);
}

void WexaWebView::allowDownload(const QUrl& url) {
    if (url.isValid()) m_allowedDownloads.insert(url.adjusted(QUrl::RemoveFragment));
}

void WexaWebView::downloadLinkClicked(const QString& message) {
    const QString tokenPart = WexaWebPage::downloadLinkPrefix + m_clickToken + u':';
    if (!message.startsWith(tokenPart)) return;
    const QUrl link(message.mid(tokenPart.size()), QUrl::StrictMode);
    if (isWebAddress(link) || link.scheme() == u"blob" || link.scheme() == u"data") allowDownload(link);
}

void WexaWebView::finished(bool ok) {
    if (!ok) return;
    const QUrl current = url();
    const QString address = current.isEmpty() ? m_state.address() : current.toString(QUrl::FullyEncoded);
    m_lastRequested = address;
    m_state.update(m_id, isAddressTitle(title(), current) ? QStringLiteral("Web page") : title(), address);
    // An image, a sound or a video opened as a page is saved, not shown.
    QPointer<WexaWebView> self(this);
    m_page->runJavaScript(QStringLiteral("document.contentType"), [self, current](const QVariant& type) {
        if (!self) return;
        const QString mime = type.toString().toLower();
        if (!mime.startsWith(u"image/") && !mime.startsWith(u"audio/") && !mime.startsWith(u"video/")) {
            self->m_page->runJavaScript(downloadLinkScript(self->m_clickToken), QWebEngineScript::ApplicationWorld);
            return;
        }
        self->allowDownload(current);
        self->m_page->download(current);
        if (self->history()->canGoBack()) self->QWebEngineView::back();
    });
}

void WexaWebView::download(QWebEngineDownloadRequest* request) {
    if (request->page() != m_page || request->state() != QWebEngineDownloadRequest::DownloadRequested) return;
    // Only what this page's main frame or the user asked for; a frame's
    // attachment or a script's silent download writes nothing.
    if (!m_allowedDownloads.contains(request->url().adjusted(QUrl::RemoveFragment))) {
        request->cancel();
        return;
    }
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QDir().mkpath(desktop);
    DownloadNames& names = m_profiles.downloadNames();
    const QString path = names.reserve(desktop, DownloadNames::plainName(request->suggestedFileName()));
    request->setDownloadDirectory(desktop);
    request->setDownloadFileName(QFileInfo(path).fileName());
    m_state.setDownloadStatus(QStringLiteral("Downloading to Desktop…"));
    QPointer<BrowserProfiles> profiles(&m_profiles);
    WexaBrowserTabs* state = &m_state;
    QPointer<QObject> stateAlive(state);
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, &m_profiles, [request, path, profiles, state, stateAlive] {
        if (!request->isFinished()) return;
        if (profiles) profiles->downloadNames().release(path);
        if (!stateAlive) return;
        if (request->state() == QWebEngineDownloadRequest::DownloadCompleted) {
            state->setLastDownloadPath(path);
            state->setDownloadStatus(QStringLiteral("Downloaded to Desktop · ") + QFileInfo(path).fileName());
        } else {
            const QString reason = request->interruptReasonString();
            state->setDownloadStatus(QStringLiteral("Download failed · ") +
                                     (reason.isEmpty() ? QStringLiteral("Cancelled") : reason));
        }
    });
    request->accept();
}

void WexaWebView::back() { QWebEngineView::back(); }
void WexaWebView::forward() { QWebEngineView::forward(); }
void WexaWebView::reload() { QWebEngineView::reload(); }
QImage WexaWebView::snapshot() { return grab().toImage(); }

}  // namespace nubo
