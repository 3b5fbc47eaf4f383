#pragma once

#include "apps/desktop/DesktopApp.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace nubo {

class AdaptiveGridLayout;
class DesktopAppCatalog;
class DesktopAppsModel;
class EmptyStateView;
class RowThumbnailCache;

// The "Desktop apps" page: the installed applications as cards with their
// shortcut codes, a search field, letter tabs and pages of 50. A click on a
// card opens the application; the header button rescans.
class DesktopAppsWorkspace : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const DesktopApp&)> open;
        std::function<void()> refresh;
    };

    DesktopAppsWorkspace(DesktopAppsModel& model, const DesktopAppCatalog& catalog, Actions actions,
                         QWidget* parent = nullptr);

    DesktopAppsModel& model() const { return m_model; }

    // Launchers' icon files, named by path or found by theme name: someone
    // else's files, read on the pictures' threads at the size a card draws
    // them, kept for the next page and visit.
    static RowThumbnailCache& iconFiles();

private:
    void rebuild();
    void rebuildLetters();
    void revealSelectedLetter();
    QWidget* card(const DesktopApp& app);

    DesktopAppsModel& m_model;
    const DesktopAppCatalog& m_catalog;
    Actions m_actions;
    QPushButton* m_refresh = nullptr;
    QLineEdit* m_search = nullptr;
    QScrollArea* m_letterRow = nullptr;
    QWidget* m_letterTabs = nullptr;
    QLabel* m_searchHint = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_scanning = nullptr;   // "Scanning…", then what a rescan the user asked for found
    QStackedWidget* m_content = nullptr;
    EmptyStateView* m_empty = nullptr;
    QWidget* m_grid = nullptr;
    AdaptiveGridLayout* m_cards = nullptr;
    QWidget* m_pager = nullptr;
    QLabel* m_pageText = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QStringList m_shownLetters;
    QString m_revealedLetter;   // the selected tab last scrolled into view
    bool m_refreshAsked = false;
    QString m_refreshed;
};

}  // namespace nubo
