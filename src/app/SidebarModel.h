#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace nubo {

class Defaults;

// The navigation state of the main window: the list of sections, which one is
// current, and whether the sidebar is collapsed to symbols or hidden,
// plus the compact browser panel beside the regular workspace. None of it is
// saved; every window starts expanded, shown and without the panel.
class SidebarModel : public QObject {
    Q_OBJECT
public:
    static inline const QString dashboardSection = QStringLiteral("Dashboard");
    static inline const QString appBuilderSection = QStringLiteral("AppBuilder");
    static inline const QString apiSection = QStringLiteral("API configuration");
    static inline const QString browserSection = QStringLiteral("Browser");

    static constexpr int expandedWidth = 220;
    static constexpr int collapsedWidth = 76;

    explicit SidebarModel(Defaults& defaults, QObject* parent = nullptr);

    // The section names in sidebar order (the section registry's); they are the navigation keys.
    static const QStringList& sections();
    // The symbol of a section; names outside the list (compared exactly) get "lock.shield".
    static QString icon(const QString& section);

    QString section() const { return m_section; }
    // Switches to `section` as it is, whatever another part names.
    void setSection(const QString& section);
    // Exact comparison: a section name that is not in the list marks no row.
    bool isCurrent(const QString& section) const;
    // The row action: switch at once; the builder section also lands on its home tab.
    void choose(const QString& section);
    // A page switched to a part that is a page of its own (a studio tool):
    // what follows the navigation takes it as it takes a change of section.
    void turnPage() { emit pageTurned(); }

    bool sidebarCollapsed() const { return m_sidebarCollapsed; }
    void setSidebarCollapsed(bool collapsed);
    void toggleSidebarCollapsed() { setSidebarCollapsed(!m_sidebarCollapsed); }
    QString collapseSymbol() const;
    QString collapseToolTip() const;

    bool sidebarHidden() const { return m_sidebarHidden; }
    void setSidebarHidden(bool hidden);
    void toggleSidebarHidden() { setSidebarHidden(!m_sidebarHidden); }
    QString visibilitySymbol() const;
    QString visibilityToolTip() const;

    bool browserSidePanelVisible() const { return m_browserSidePanelVisible; }
    void setBrowserSidePanelVisible(bool visible);
    void toggleBrowserSidePanel() { setBrowserSidePanelVisible(!m_browserSidePanelVisible); }
    QString browserPanelButtonTitle() const;
    // The compact panel sits beside the regular workspace only; the browser
    // layout never shows it, whatever the flag holds.
    bool showsBrowserSidePanel() const;

signals:
    void sectionChanged(const QString& section);
    void pageTurned();
    void sidebarCollapsedChanged(bool collapsed);
    void sidebarHiddenChanged(bool hidden);
    void browserSidePanelVisibleChanged(bool visible);

private:
    QString m_section = dashboardSection;
    Defaults& m_defaults;
    bool m_sidebarCollapsed = false;
    bool m_sidebarHidden = false;
    bool m_browserSidePanelVisible = false;
};

}  // namespace nubo
