#pragma once

#include <QHash>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace nubo {

class BrowserProfiles;
class EmptyStateView;
class WexaBrowserTabs;
class WexaWebView;

// The Browser page, for now: the open tabs over the web area, with the
// incognito and private switches and the status lines. The web area shows
// "Open a tab to browse" without a current tab, the start page for
// "wexa://home", and otherwise that tab's web view, one per tab and browsing
// mode, so a mode switch gives every tab a new view. A page that is not on
// screen (the side panel while the section shows, or the other way round)
// makes no web views.
class BrowserWorkspace : public QWidget {
    Q_OBJECT
public:
    BrowserWorkspace(WexaBrowserTabs& state, BrowserProfiles& profiles, bool compact, QWidget* parent = nullptr);
    ~BrowserWorkspace() override;

    void setShowControls(bool show);
    // The identity of a tab's web view in the current mode.
    QString viewIdentity(const QString& tabID) const;
    // The web view shown now, if any.
    WexaWebView* shownWebView() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void syncTabs();
    void syncWebArea();
    void syncStatus();
    void dropViews(bool all);
    void privateButtonPressed();

    WexaBrowserTabs& m_state;
    BrowserProfiles& m_profiles;
    bool m_compact;
    QWidget* m_controls = nullptr;
    QListWidget* m_tabs = nullptr;
    QPushButton* m_incognito = nullptr;
    QPushButton* m_private = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_download = nullptr;
    QStackedWidget* m_webArea = nullptr;
    EmptyStateView* m_placeholder = nullptr;
    QWidget* m_startPage = nullptr;
    QListWidget* m_favorites = nullptr;
    QHash<QString, WexaWebView*> m_views;   // by view identity
};

}  // namespace nubo
