#pragma once

#include "browser/BrowserRecords.h"
#include "browser/BrowserViews.h"

#include <QSet>
#include <QString>
#include <QTimer>
#include <QWebEngineView>

class QWebEngineDownloadRequest;
class QWebEngineProfile;

namespace nubo {

class BrowserProfiles;
class WexaBrowserTabs;
class WexaWebPage;

// One tab's web page. It takes the website data of the store's current mode,
// registers itself in the store, loads the tab's web address, applies the tab's
// zoom, reports each finished load back to the store, keeps new-window
// requests in this tab, and saves downloads that this page's main frame or the
// user started (a saved link, a clicked download link) to the Desktop,
// reporting them in the store's status line. A load that receives nothing for
// a minute is stopped.
class WexaWebView : public QWebEngineView, public BrowserWebView {
    Q_OBJECT
public:
    WexaWebView(WexaBrowserTabs& state, BrowserProfiles& profiles, const WexaBrowserTab& tab, QWidget* parent = nullptr);
    ~WexaWebView() override;

    QWidget* widget() override { return this; }
    QString tabID() const override { return m_id; }
    void refresh(const WexaBrowserTab& tab) override;

    void back() override;
    void forward() override;
    void reload() override;
    QImage snapshot() override;

    // Lets the next download of `url` through (a main-frame navigation, a
    // user's "save link", or a media document this view saves itself).
    void allowDownload(const QUrl& url);

    static inline const QString uploadTitle = QStringLiteral("Choose a file to upload");
    static constexpr int loadTimeoutMs = 60000;
    // How long a load may go without progress before it is stopped.
    void setLoadTimeout(int ms) { m_loadTimer.setInterval(ms); }
    // The page's report of a click on a download link; a message without this
    // view's token is the page's own and allows nothing.
    void downloadLinkClicked(const QString& message);

private:
    void loadAddress(const QString& url);
    void finished(bool ok);
    void download(QWebEngineDownloadRequest* request);

    WexaBrowserTabs& m_state;
    BrowserProfiles& m_profiles;
    QString m_id;
    QWebEngineProfile* m_ownProfile = nullptr;   // incognito: this view's alone
    WexaWebPage* m_page = nullptr;
    QString m_lastRequested;
    QSet<QUrl> m_allowedDownloads;
    QString m_clickToken;   // known to our isolated script only, never to the page
    QTimer m_loadTimer;
};

}  // namespace nubo
