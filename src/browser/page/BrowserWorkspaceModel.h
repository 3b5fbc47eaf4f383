#pragma once

#include "browser/BrowserRecords.h"
#include "core/Setting.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace nubo {

class Defaults;
class WexaBrowserTabs;

// The Browser page's own view state over the browser store: which rows show,
// which sheet or alert is asked for, the bookmarks menu's filter and search,
// the magnifier switches, and the rules that decide what the web area, the
// tab strip and the menus show. The rows of the page read and write it, so a
// change made by one row reaches the others at once. Nothing here is stored.
class BrowserWorkspaceModel : public QObject {
    Q_OBJECT
public:
    static inline const QString allCollections = QStringLiteral("All collections");

    // The magnifier's size and power, shared by every page.
    static inline const Setting<double> magnifierWidthSetting{QStringLiteral("wexaBrowserMagnifierWidth"), 115};
    static inline const Setting<double> magnifierHeightSetting{QStringLiteral("wexaBrowserMagnifierHeight"), 190};
    static inline const Setting<double> magnifierPowerSetting{QStringLiteral("wexaBrowserMagnifierPower"), 2.5};

    BrowserWorkspaceModel(WexaBrowserTabs& state, Defaults& settings, bool compact, QObject* parent = nullptr);

    WexaBrowserTabs& state() const { return m_state; }
    bool compact() const { return m_compact; }

    // Rows.
    bool showControls() const { return m_showControls; }
    void setShowControls(bool show);
    bool addressBarVisible() const { return m_addressBarVisible; }
    void setAddressBarVisible(bool visible);

    // Web area. The left pane always shows the selected tab; the right pane
    // the secondary tab while split view is on and that tab is another one.
    enum class Pane { Placeholder, StartPage, WebView };
    struct WebArea {
        std::optional<WexaBrowserTab> left;
        std::optional<WexaBrowserTab> right;
        bool split = false;
    };
    WebArea webArea() const;
    static Pane paneFor(const std::optional<WexaBrowserTab>& tab);
    // A tab's web view in the current browsing mode; a mode switch changes it.
    QString viewIdentity(const QString& tabID) const;
    // Switches split view; with a single tab, a start page becomes the left pane.
    void toggleSplit();
    // The tabs the second pane may show: every tab but the selected one.
    QList<WexaBrowserTab> secondTabChoices() const;

    // Tab strip: one run per group, where the group's first tab stands.
    struct TabRun {
        QString group;   // empty for the ungrouped tabs
        QList<WexaBrowserTab> tabs;
        bool collapsed = false;
    };
    QList<TabRun> tabRuns() const;
    static int groupColorIndex(const QString& group);
    QString groupOf(const QString& tabID) const;
    void removeFromGroup(const QString& tabID);
    void ungroup(const QString& group);

    // Tab group alert.
    bool createTabGroup() const { return m_createTabGroup; }
    QString newTabGroupName() const { return m_newTabGroupName; }
    void setNewTabGroupName(const QString& name) { m_newTabGroupName = name; }
    QString groupTargetTab() const { return m_groupTargetTab; }
    QString groupBeingRenamed() const { return m_groupBeingRenamed; }
    void beginNewGroup(const QString& tabID);
    void beginRenameGroup(const QString& group);
    QString groupAlertTitle() const;
    QString groupAlertConfirmText() const;
    void confirmGroupAlert();
    void cancelGroupAlert();

    // Bookmarks and collections.
    QString collectionFilter() const { return m_collectionFilter; }
    void setCollectionFilter(const QString& filter);
    QString bookmarkSearch() const { return m_bookmarkSearch; }
    void setBookmarkSearch(const QString& search);
    QList<WexaSavedSite> visibleBookmarks() const;
    static QList<WexaSavedSite> visibleBookmarks(const QList<WexaSavedSite>& saved, const QString& filter,
                                                 const QString& search);
    // A collection's links, its title matched ignoring case.
    QList<WexaSavedSite> collectionLinks(const QString& title) const;
    // The start page's links: exactly the "Favorites" collection, without the default favorite.
    QList<WexaSavedSite> favorites() const;

    // Collection alert.
    bool createCollection() const { return m_createCollection; }
    QString newCollectionName() const { return m_newCollectionName; }
    void setNewCollectionName(const QString& name) { m_newCollectionName = name; }
    void beginNewCollection();
    void confirmNewCollection();
    void cancelNewCollection();

    // Sheets.
    bool showBookmarkEditor() const { return m_showBookmarkEditor; }
    void setShowBookmarkEditor(bool show);
    QString editorInitialTitle() const;
    QString editorInitialURL() const;
    bool showPrivateGate() const { return m_showPrivateGate; }
    void setShowPrivateGate(bool show);
    // The private button: locks an open private mode, else asks for the gate.
    void privatePressed();

    // Zoom and magnifier.
    bool showZoomPopover() const { return m_showZoomPopover; }
    void setShowZoomPopover(bool show);
    bool magnifierEnabled() const { return m_magnifierEnabled; }
    void setMagnifierEnabled(bool enabled);
    static QString zoomText(double zoom);
    double magnifierWidth() const;
    double magnifierHeight() const;
    double magnifierPower() const;
    // Each is written at once, on every slider move.
    void setMagnifierWidth(double width);
    void setMagnifierHeight(double height);
    void setMagnifierPower(double power);
    // A lens size cut to a whole number; the power with one decimal and "×".
    static QString sizeText(double value);
    static QString powerText(double power);

signals:
    // Any of the page's own state above changed.
    void changed();

private:
    void set(bool& field, bool value);

    void write(const Setting<double>& setting, double value);

    WexaBrowserTabs& m_state;
    Defaults& m_settings;
    bool m_compact;
    bool m_showControls = true;
    bool m_addressBarVisible = true;
    bool m_showBookmarkEditor = false;
    bool m_showPrivateGate = false;
    bool m_createCollection = false;
    QString m_newCollectionName;
    QString m_collectionFilter = allCollections;
    QString m_bookmarkSearch;
    bool m_createTabGroup = false;
    QString m_newTabGroupName;
    QString m_groupTargetTab;
    QString m_groupBeingRenamed;
    bool m_showZoomPopover = false;
    bool m_magnifierEnabled = false;
};

}  // namespace nubo
