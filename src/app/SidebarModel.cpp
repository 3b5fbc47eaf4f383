/*
 * Keeps the window's navigation state in plain members and announces each real change with a
 * signal. Setters compare first and return when nothing changes, so a slot that writes the same
 * value back causes no loop. They store the value before emitting, which lets a directly connected
 * slot read the new state through the getters. Symbols, tooltips and the panel's visibility are
 * worked out from that state on demand.
 */
#include "app/SidebarModel.h"

#include "app/sections/SectionRegistry.h"
#include "core/BuilderSettings.h"
#include "core/Defaults.h"

namespace nubo {

SidebarModel::SidebarModel(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults) {}

const QStringList& SidebarModel::sections() {
    // Filled on the first call and kept until the process ends, so a later change in the registry
    // does not reach this list.
    static const QStringList names = SectionRegistry::shared().names();
    return names;
}

QString SidebarModel::icon(const QString& section) { return SectionRegistry::shared().symbol(section); }

void SidebarModel::setSection(const QString& section) {
    if (section == m_section) return;
    m_section = section;
    emit sectionChanged(section);
}

bool SidebarModel::isCurrent(const QString& section) const { return m_section == section; }

void SidebarModel::choose(const QString& section) {
    // Every visit through the sidebar lands on the builder's home tab; the
    // settings come first, so the page built for the section already shows it.
    if (section == appBuilderSection) {
        builderSettings::currentApp.write(m_defaults, QStringLiteral("Home"));
        builderSettings::hasSeenHome.write(m_defaults, true);
    }
    // When the builder is already current this emits nothing, yet the settings above have been
    // written.
    setSection(section);
}

void SidebarModel::setSidebarCollapsed(bool collapsed) {
    if (collapsed == m_sidebarCollapsed) return;
    m_sidebarCollapsed = collapsed;
    emit sidebarCollapsedChanged(collapsed);
}

QString SidebarModel::collapseSymbol() const {
    // Collapsed, "sidebar.left" would repeat the visibility toggle beside it.
    return m_sidebarCollapsed ? QStringLiteral("sidebar.squares.leading") : QStringLiteral("sidebar.leading");
}

// The text names what a click will do, not the present state.
QString SidebarModel::collapseToolTip() const {
    return m_sidebarCollapsed ? QStringLiteral("Show menu labels") : QStringLiteral("Hide menu labels");
}

void SidebarModel::setSidebarHidden(bool hidden) {
    if (hidden == m_sidebarHidden) return;
    m_sidebarHidden = hidden;
    emit sidebarHiddenChanged(hidden);
}

QString SidebarModel::visibilitySymbol() const {
    return m_sidebarHidden ? QStringLiteral("sidebar.right") : QStringLiteral("sidebar.left");
}

QString SidebarModel::visibilityToolTip() const {
    return m_sidebarHidden ? QStringLiteral("Show left menu") : QStringLiteral("Hide left menu completely");
}

void SidebarModel::setBrowserSidePanelVisible(bool visible) {
    if (visible == m_browserSidePanelVisible) return;
    m_browserSidePanelVisible = visible;
    emit browserSidePanelVisibleChanged(visible);
}

QString SidebarModel::browserPanelButtonTitle() const {
    return m_browserSidePanelVisible ? QStringLiteral("Hide browser") : QStringLiteral("Browser panel");
}

// With the flag set, "Browser" gives false and going to "Dashboard" gives true again, though the
// flag never changed and browserSidePanelVisibleChanged was not emitted. A view showing the panel
// therefore has to follow sectionChanged too.
bool SidebarModel::showsBrowserSidePanel() const {
    return m_browserSidePanelVisible && m_section != browserSection;
}

}  // namespace nubo
