#pragma once

#include "browser/BrowserRecords.h"
#include "browser/BrowserViews.h"

#include <QDeadlineTimer>
#include <QString>
#include <QTimer>
#include <QWebEnginePage>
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
// requests in this tab, and saves to the Desktop the downloads the user asked
// for (an address they opened, a saved link, a click or key press on the page
// shortly before), reporting them in the store's status line; the page's own
// downloads are refused there. A load that receives nothing for a minute is
// stopped.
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

    static inline const QString uploadTitle = QStringLiteral("Choose a file to upload");
    static constexpr int loadTimeoutMs = 60000;
    // How long a person's click or key press on the page lets one download through.
    static constexpr int gestureDownloadMs = 5000;
    // How long a load may go without progress before it is stopped.
    void setLoadTimeout(int ms) { m_loadTimer.setInterval(ms); }

    // The page's main frame starts loading `url`.
    void navigating(const QUrl& url, QWebEnginePage::NavigationType type);
    // The user saves `url` from the page's menu.
    void save(const QUrl& url);

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // `asked`: the store asked for it, so what it downloads is saved.
    void loadAddress(const QString& url, bool asked);
    void finished(bool ok);
    void download(QWebEngineDownloadRequest* request);
    void noteGesture();
    bool takeGesture();

    WexaBrowserTabs& m_state;
    BrowserProfiles& m_profiles;
    QString m_id;
    QWebEngineProfile* m_ownProfile = nullptr;   // incognito: this view's alone
    WexaWebPage* m_page = nullptr;
    QString m_lastRequested;
    // The page on screen as last reported to the store; empty before the first.
    QString m_shownTitle;
    QString m_shownAddress;
    // What may download, each once: the address the store asked for
    // (followed through its redirects) until it shows as a page; what the
    // user saves from the page's menu or a media page this view saves itself;
    // any one download within seconds of a person's click or key press.
    bool m_storeLoad = false;   // the next load started is the store's
    QUrl m_storeDownload;
    QUrl m_navigation;   // the main frame's latest navigation
    QUrl m_ownDownload;
    QDeadlineTimer m_gesture;   // expired: no gesture pending
    QTimer m_loadTimer;
};

}  // namespace nubo
