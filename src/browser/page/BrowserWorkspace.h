#pragma once

#include "browser/BrowserRecords.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace nubo {

class BrowserAddressBar;
class BrowserFavoritesHome;
class BrowserMagnifierLens;
class BrowserZoomPopover;
class BrowserTabStrip;
class BrowserWorkspaceModel;
class Defaults;
class EmptyStateView;
class WexaBrowserTabs;
class BrowserViews;
class BrowserWebView;

// The Browser page: the tab strip, the address bar and the tools row over the
// status lines and the web area. The web area shows "Open a tab to browse"
// without a current tab, the start page for its own address, and otherwise that
// tab's web view, one per tab and browsing mode, so a mode switch gives every
// tab a new view; in split view the secondary tab stands beside it. A page
// that is not on screen (the side panel while the section shows, or the other
// way round) makes no web views. The section page and the side panel are two
// instances over the one store.
class BrowserWorkspace : public QWidget {
    Q_OBJECT
public:
    BrowserWorkspace(WexaBrowserTabs& state, BrowserViews& views, Defaults& settings, bool compact,
                     QWidget* parent = nullptr, std::function<void()> onHide = {});
    ~BrowserWorkspace() override;

    BrowserWorkspaceModel& model() const { return *m_model; }
    void setShowControls(bool show);
    // The identity of a tab's web view in the current mode.
    QString viewIdentity(const QString& tabID) const;
    // The web view of the left pane, if it shows one.
    BrowserWebView* shownWebView() const;
    BrowserMagnifierLens* lens() const { return m_lens; }

signals:
    // The tools row's "Hide tabs": the owner decides how controls come back.
    void hideControlsRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pane {
        QStackedWidget* stack = nullptr;
        EmptyStateView* placeholder = nullptr;
        BrowserFavoritesHome* startPage = nullptr;
    };
    Pane makePane(QWidget* parent);
    void showTab(Pane& pane, const std::optional<WexaBrowserTab>& tab);
    QWidget* makeTools();
    QWidget* makeStatusRow(const char* name, QLabel*& symbol, QLabel*& text, QToolButton*& button);
    void syncRows();
    void syncFavorites();
    void syncWebArea();
    void syncStatus();
    void syncLens(const std::optional<WexaBrowserTab>& left);
    void dropViews(bool all);
    void presentRequests();
    void openPrivateGate();
    void askGroupName();
    void askCollectionName();
    void importChromeBookmarks();

    WexaBrowserTabs& m_state;
    BrowserViews& m_webViews;
    BrowserWorkspaceModel* m_model = nullptr;
    BrowserTabStrip* m_strip = nullptr;
    BrowserAddressBar* m_address = nullptr;
    QWidget* m_tools = nullptr;
    QLabel* m_modeLine = nullptr;
    QToolButton* m_addressToggle = nullptr;
    QWidget* m_messageRow = nullptr;
    QLabel* m_messageSymbol = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_downloadRow = nullptr;
    QLabel* m_downloadSymbol = nullptr;
    QLabel* m_download = nullptr;
    QWidget* m_titleStrip = nullptr;
    QLabel* m_leftTitle = nullptr;
    QLabel* m_rightTitle = nullptr;
    QWidget* m_divider = nullptr;
    Pane m_left;
    Pane m_right;
    QHash<QString, BrowserWebView*> m_views;   // by view identity
    bool m_presenting = false;
    bool m_askingPasscode = false;   // the keyring is asked whether a private passcode exists
    BrowserMagnifierLens* m_lens = nullptr;
    BrowserZoomPopover* m_popover = nullptr;
};

}  // namespace nubo
