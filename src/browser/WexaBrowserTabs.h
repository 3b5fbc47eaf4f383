#pragma once

#include "browser/BrowserPrivateVault.h"
#include "browser/BrowserRecords.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace nubo {

class Defaults;
class WebViewHandle;

// The built-in browser's one store: the workspace (tabs, saved links, link
// collections, tab groups, split view), the browsing state around it (address
// text, zoom, status lines, live web views) and the three browsing modes.
// Each operation writes the whole workspace once, in the current mode: normal
// mode to six user-defaults values, private mode as one sealed archive,
// incognito nowhere.
class WexaBrowserTabs : public QObject {
    Q_OBJECT
public:
    static inline const QString homeTabID = QStringLiteral("wexa-default-home");
    static inline const QString homeURL = startPageAddress;

    static inline const QString tabsKey = QStringLiteral("wexaBrowserTabs");
    static inline const QString collectionsKey = QStringLiteral("wexaBrowserCollections");
    static inline const QString tabGroupsKey = QStringLiteral("wexaBrowserTabGroups");
    static inline const QString collapsedGroupsKey = QStringLiteral("wexaBrowserCollapsedGroups");
    static inline const QString splitEnabledKey = QStringLiteral("wexaBrowserSplitEnabled");
    static inline const QString splitSecondaryKey = QStringLiteral("wexaBrowserSplitSecondary");
    static inline const QString privateWorkspaceKey = QStringLiteral("wexaBrowserPrivateWorkspace");
    static inline const QString privateDataStoreKey = QStringLiteral("wexaBrowserPrivateWebsiteDataStoreID");
    static inline const QString refusedDownloadStatus =
        QStringLiteral("Download blocked · the page tried to download without a click");

    // Loads the stored workspace (or the default one) and writes it back once.
    explicit WexaBrowserTabs(Defaults& defaults, QObject* parent = nullptr);
    ~WexaBrowserTabs() override;

    // The workspace.
    const QList<WexaBrowserTab>& tabs() const { return m_tabs; }
    const QList<WexaSavedSite>& saved() const { return m_saved; }
    QString selectedID() const { return m_selectedID; }
    const QList<WexaBrowserCollection>& collections() const { return m_collections; }
    const QMap<QString, QString>& tabGroups() const { return m_tabGroups; }
    const QSet<QString>& collapsedTabGroups() const { return m_collapsedTabGroups; }
    bool splitEnabled() const { return m_splitEnabled; }
    QString secondaryID() const { return m_secondaryID; }
    void setSplitEnabled(bool enabled);
    void setSecondaryID(const QString& id);

    // Browsing state, never stored.
    bool isIncognito() const { return m_isIncognito; }
    bool isPrivateMode() const { return m_isPrivateMode; }
    QString address() const { return m_address; }
    void setAddress(const QString& address);
    // Each tab has its own download line; these read the current tab's.
    // A refused download stays on the line, above what the tab's downloads
    // say after it, until the person acts in the browser: a click or key
    // press, a navigation of theirs, closing the tab.
    std::optional<QString> downloadStatus() const;
    QString lastDownloadPath() const { return m_downloadLines.value(m_selectedID).lastPath; }
    void setDownloadStatus(const QString& tabID, const std::optional<QString>& status);
    void refuseDownload(const QString& tabID);
    void setLastDownloadPath(const QString& tabID, const QString& path);
    // The person clicked, pressed a key or navigated in `tabID`: its refusal has been seen.
    void personActed(const QString& tabID);
    std::optional<QString> browserMessage() const { return m_browserMessage; }
    void setBrowserMessage(const std::optional<QString>& message);

    // Tabs and addresses.
    // An http or https address, or the start page.
    static bool canOpen(const QString& url);
    std::optional<WexaBrowserTab> current() const;
    void select(const QString& id);
    void newTab(const QString& url = homeURL);
    // Loads `url` into the current tab; only web addresses and the start page.
    void open(const QString& url);
    void close(const QString& id);
    // The address text as an http or https address of the current tab.
    void navigate();
    // What a tab's web view finished loading.
    void update(const QString& id, const QString& title, const QString& url);

    // Tab groups.
    void assignGroup(const QString& tabID, const std::optional<QString>& group);
    void renameGroup(const QString& oldName, const QString& newName);
    QStringList orderedGroups() const;
    void toggleGroup(const QString& name);

    // Zoom per tab, in memory only.
    double zoomFor(const QString& tabID) const { return m_zoomLevels.value(tabID, 1.0); }
    double currentZoom() const { return zoomFor(m_selectedID); }
    void setZoom(double value);
    void adjustZoom(double delta) { setZoom(currentZoom() + delta); }
    void resetZoom() { setZoom(1.0); }

    // Saved links and link collections.
    void saveCurrent(const QString& title, const QString& url, const QStringList& tags, const QString& note,
                     const QString& collection);
    void ensureCollection(const QString& name);
    void removeBookmark(const QString& id);
    // Reads and parses the file on a worker thread, then merges on this one;
    // the outcome goes to browserMessage.
    void importChromeFile(const QString& path);
    // The merge step of an import, for links already parsed.
    void mergeImported(const QList<WexaSavedSite>& links);

    // Incognito and private mode.
    void toggleIncognito();
    // Whether a passcode exists, absent when the keyring cannot be read. The
    // keyring is asked on its own thread (it may wait for its unlock prompt);
    // `done` runs on this thread unless `context` is gone.
    void readPrivatePasscode(QObject* context, std::function<void(std::optional<bool>)> done) const;
    BrowserPrivateVault::Opened unlockPrivateMode(const QString& passcode, const std::optional<QString>& confirmation);
    // The same with the keyring and the key derivation on a worker thread, so
    // a slow keyring never freezes the window; `done` runs on this thread
    // unless `context` is gone. One unlock at a time.
    void unlockPrivateModeInBackground(const QString& passcode, const std::optional<QString>& confirmation,
                                       QObject* context, std::function<void(BrowserPrivateVault::Opened)> done);
    void lockPrivateMode();
    // The private mode's website data: a stable UUID text, made on first use.
    QString privateWebsiteDataStoreID();

    // Live web views by tab id; not owned. A view removes itself when it goes.
    void registerWebView(const QString& tabID, WebViewHandle* view);
    void unregisterWebView(const QString& tabID, WebViewHandle* view);
    WebViewHandle* webView(const QString& tabID) const { return m_webViews.value(tabID); }
    int webViewCount() const { return int(m_webViews.size()); }

    BrowserWorkspaceArchive archive() const;
    // Writes the workspace in the current mode.
    void persist();
    int persistCount() const { return m_persistCount; }

signals:
    // Any of the eight stored properties changed.
    void workspaceChanged();
    void addressChanged();
    // A download line, the message line or a last download. Another tab's
    // line comes with the change of tab, which workspaceChanged tells.
    void statusChanged();
    void modeChanged();
    void zoomChanged();
    // The web views of the current mode were dropped.
    void webViewsCleared();

private:
    void load();
    // Sets the workspace without writing it.
    void apply(const BrowserWorkspaceArchive& archive);
    void restoreSuspendedWorkspace();
    BrowserPrivateVault::Opened enterPrivateMode(BrowserPrivateVault::Opened opened);
    std::optional<BrowserWorkspaceArchive> loadPrivateArchive();
    void clearWebViews();
    bool hasTab(const QString& id) const;
    struct DownloadLine {
        bool refused = false;
        std::optional<QString> outcome;
        QString lastPath;
    };
    // Changes the line of `tabID` and tells of it; nothing for a tab that is gone.
    void changeDownloadLine(const QString& tabID, const std::function<void(DownloadLine&)>& change);
    // Keeps a stored value that could not be read beside its key before it is replaced.
    void setAside(const QString& key);
    void changed();
    const QByteArray& savedJson();

    Defaults& m_defaults;
    std::shared_ptr<BrowserPrivateVault> m_vault = std::make_shared<BrowserPrivateVault>();
    bool m_unlocking = false;
    QList<WexaBrowserTab> m_tabs;
    QList<WexaSavedSite> m_saved;
    // The saved links' JSON as last written; emptied whenever they change, so
    // a tab switch does not encode thousands of links again.
    QByteArray m_savedJson;
    QString m_selectedID;
    QList<WexaBrowserCollection> m_collections;
    QMap<QString, QString> m_tabGroups;
    QSet<QString> m_collapsedTabGroups;
    bool m_splitEnabled = false;
    QString m_secondaryID;
    bool m_isIncognito = false;
    bool m_isPrivateMode = false;
    QHash<QString, double> m_zoomLevels;
    std::optional<BrowserWorkspaceArchive> m_suspendedWorkspace;
    QString m_address = QStringLiteral("https://duckduckgo.com/");
    // By tab id; a tab without an entry shows no line.
    QHash<QString, DownloadLine> m_downloadLines;
    std::optional<QString> m_browserMessage;
    QHash<QString, WebViewHandle*> m_webViews;
    QByteArray m_privateKey;   // only while private mode is open
    bool m_loading = true;
    int m_persistCount = 0;
    int m_importGeneration = 0;
};

}  // namespace nubo
