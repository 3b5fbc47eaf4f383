#include "browser/web/WexaWebView.h"

#include "browser/WexaBrowserTabs.h"
#include "browser/web/BrowserProfiles.h"
#include "ui/FileChooser.h"

#include <QChildEvent>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <utility>

namespace nubo {

// The page's hooks: main-frame navigations and the user's save actions
// tell the view what may download; file uploads go through an open dialog.
class WexaWebPage : public QWebEnginePage {
public:
    WexaWebPage(QWebEngineProfile* profile, WexaWebView* view) : QWebEnginePage(profile, view), m_view(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (isMainFrame) m_view->navigating(url, type);
        return true;
    }

    void triggerAction(WebAction action, bool checked) override {
        if (QWebEngineContextMenuRequest* menu = m_view->lastContextMenuRequest()) {
            if (action == DownloadLinkToDisk) m_view->save(menu->linkUrl());
            if (action == DownloadImageToDisk || action == DownloadMediaToDisk) m_view->save(menu->mediaUrl());
        }
        QWebEnginePage::triggerAction(action, checked);
    }

    QStringList chooseFiles(FileSelectionMode mode, const QStringList&, const QStringList&) override {
        DialogFileChooser files(m_view);
        if (mode == FileSelectOpenMultiple) return files.openFiles(WexaWebView::uploadTitle, QString(), QString());
        const QString file = files.openFile(WexaWebView::uploadTitle, QString(), QString());
        return file.isEmpty() ? QStringList() : QStringList{file};
    }

private:
    WexaWebView* m_view;
};

namespace {

// "http://host" and "http://host/#top" download the same thing.
QUrl downloadKey(const QUrl& url) {
    QUrl key = url.adjusted(QUrl::RemoveFragment);
    if (key.path().isEmpty()) key.setPath(QStringLiteral("/"));
    return key;
}

// Uses up a one-time allowance of `key`.
bool take(QUrl& allowance, const QUrl& key) {
    if (allowance.isEmpty() || allowance != key) return false;
    allowance.clear();
    return true;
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
        // No window or tab is ever made: the address opens here, as the
        // page's own navigation (its download needs a person's gesture).
        if (isWebAddress(request.requestedUrl())) loadAddress(request.requestedUrl().toString(QUrl::FullyEncoded), false);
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
    loadAddress(tab.url, true);
}

void WexaWebView::loadAddress(const QString& url, bool asked) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isWebAddress(parsed)) return;
    m_lastRequested = url;
    // Marked for its navigation rather than by address: the engine spells
    // addresses its own way.
    m_storeLoad = asked;
    load(parsed);
}

void WexaWebView::navigating(const QUrl& url, QWebEnginePage::NavigationType type) {
    const QUrl key = downloadKey(url);
    // The store's load (typed, as the engine has it) and the redirects it
    // leads to keep their allowance; any other navigation ends it.
    const bool store = std::exchange(m_storeLoad, false) && type == QWebEnginePage::NavigationTypeTyped;
    const bool redirected = type == QWebEnginePage::NavigationTypeRedirect && !m_storeDownload.isEmpty() &&
                            m_storeDownload == m_navigation;
    m_storeDownload = store || redirected ? key : QUrl();
    m_navigation = key;
}

void WexaWebView::save(const QUrl& url) { m_ownDownload = downloadKey(url); }

void WexaWebView::noteGesture() { m_gesture.setRemainingTime(gestureDownloadMs); }

bool WexaWebView::takeGesture() {
    if (m_gesture.hasExpired()) return false;
    m_gesture = QDeadlineTimer();
    return true;
}

void WexaWebView::childEvent(QChildEvent* event) {
    // The engine shows the page in a child widget of its own, made anew with
    // each renderer: a person's input goes there, not to this view.
    if (event->added()) event->child()->installEventFilter(this);
    QWebEngineView::childEvent(event);
}

bool WexaWebView::eventFilter(QObject* watched, QEvent* event) {
    // Presses only: a click is one gesture, not two.
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::TouchBegin) {
        noteGesture();
        m_state.personActed(m_id);
    }
    return QWebEngineView::eventFilter(watched, event);
}

void WexaWebView::finished(bool ok) {
    if (!ok) return;
    const QUrl current = url();
    const QString address = current.isEmpty() ? m_state.address() : current.toString(QUrl::FullyEncoded);
    m_lastRequested = address;
    m_shownTitle = isAddressTitle(title(), current) ? QStringLiteral("Web page") : title();
    m_shownAddress = address;
    m_state.update(m_id, m_shownTitle, address);
    // The store's address showed as a page: it downloads nothing more.
    const bool asked = take(m_storeDownload, downloadKey(current));
    // An image, a sound or a video opened as a page is saved, not shown; one
    // the page went to by itself is not saved either.
    QPointer<WexaWebView> self(this);
    m_page->runJavaScript(QStringLiteral("document.contentType"), [self, current, asked](const QVariant& type) {
        if (!self) return;
        const QString mime = type.toString().toLower();
        if (!mime.startsWith(u"image/") && !mime.startsWith(u"audio/") && !mime.startsWith(u"video/")) return;
        if (asked || self->takeGesture()) {
            self->m_ownDownload = downloadKey(current);
            self->m_page->download(current);
        } else {
            self->m_state.refuseDownload(self->m_id);
        }
        if (self->history()->canGoBack()) self->QWebEngineView::back();
    });
}

void WexaWebView::download(QWebEngineDownloadRequest* request) {
    if (request->page() != m_page || request->state() != QWebEngineDownloadRequest::DownloadRequested) return;
    // Only what the user asked for; a frame's attachment or a script's
    // download without a click writes nothing.
    const QUrl key = downloadKey(request->url());
    if (!take(m_storeDownload, key) && !take(m_ownDownload, key) && !takeGesture()) {
        request->cancel();
        m_state.refuseDownload(m_id);
        return;
    }
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QDir().mkpath(desktop);
    DownloadNames& names = m_profiles.downloadNames();
    const QString path = names.reserve(desktop, DownloadNames::plainName(request->suggestedFileName()));
    request->setDownloadDirectory(desktop);
    request->setDownloadFileName(QFileInfo(path).fileName());
    m_state.setDownloadStatus(m_id, QStringLiteral("Downloading to Desktop…"));
    if (key == m_navigation) {
        // The tab's navigation ended in this file, not in a page: the tab goes
        // on with the page it showed, and one that showed none is named after the file.
        if (m_shownAddress.isEmpty()) {
            m_state.update(m_id, QFileInfo(path).fileName(), m_lastRequested);
        } else {
            m_lastRequested = m_shownAddress;
            m_state.update(m_id, m_shownTitle, m_shownAddress);
        }
    }
    QPointer<BrowserProfiles> profiles(&m_profiles);
    WexaBrowserTabs* state = &m_state;
    QPointer<QObject> stateAlive(state);
    // The outcome belongs to this tab, which may be closed by then.
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, &m_profiles,
            [request, path, profiles, state, stateAlive, tabID = m_id] {
        if (!request->isFinished()) return;
        if (profiles) profiles->downloadNames().release(path);
        if (!stateAlive) return;
        if (request->state() == QWebEngineDownloadRequest::DownloadCompleted) {
            state->setLastDownloadPath(tabID, path);
            state->setDownloadStatus(tabID, QStringLiteral("Downloaded to Desktop · ") + QFileInfo(path).fileName());
        } else {
            const QString reason = request->interruptReasonString();
            state->setDownloadStatus(tabID, QStringLiteral("Download failed · ") +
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
