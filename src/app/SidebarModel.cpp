#include "app/SidebarModel.h"

#include "core/Defaults.h"
#include "trigger/WindowState.h"

#include <QHash>

namespace nubo {

namespace {

struct SectionEntry {
    QString name;
    QString symbol;
};

const QList<SectionEntry>& entries() {
    static const QList<SectionEntry> list = {
        {QStringLiteral("Dashboard"), QStringLiteral("chart.xyaxis.line")},
        {QStringLiteral("My shortcuts"), QStringLiteral("square.grid.2x2")},
        {QStringLiteral("Collections"), QStringLiteral("folder")},
        {QStringLiteral("Marketplace"), QStringLiteral("storefront")},
        {QStringLiteral("AppBuilder"), QStringLiteral("sparkles.rectangle.stack.fill")},
        {QStringLiteral("API configuration"), QStringLiteral("key.horizontal")},
        {QStringLiteral("Live & dynamic"), QStringLiteral("clock")},
        {QStringLiteral("Sound & media"), QStringLiteral("waveform")},
        {QStringLiteral("Shortcut ideas"), QStringLiteral("sparkles")},
        {QStringLiteral("Apps & links"), QStringLiteral("square.grid.3x3")},
        {QStringLiteral("Desktop apps"), QStringLiteral("macwindow.on.rectangle")},
        {QStringLiteral("User guide"), QStringLiteral("questionmark.circle")},
        {QStringLiteral("Browser"), QStringLiteral("globe")},
        {QStringLiteral("Wexa Studio"), QStringLiteral("sparkles.rectangle.stack")},
        {QStringLiteral("Settings"), QStringLiteral("slider.horizontal.3")},
    };
    return list;
}

}  // namespace

SidebarModel::SidebarModel(WindowState& window, Defaults& defaults, QObject* parent)
    : QObject(parent), m_window(window), m_defaults(defaults) {}

const QStringList& SidebarModel::sections() {
    static const QStringList names = [] {
        QStringList list;
        for (const auto& entry : entries()) list.append(entry.name);
        return list;
    }();
    return names;
}

QString SidebarModel::icon(const QString& section) {
    for (const auto& entry : entries())
        if (entry.name == section) return entry.symbol;
    return QStringLiteral("lock.shield");
}

QString SidebarModel::section() const { return m_window.section(); }

bool SidebarModel::isCurrent(const QString& section) const { return m_window.section() == section; }

void SidebarModel::choose(const QString& section) {
    m_window.setSection(section);
    if (section != appBuilderSection) return;
    // Every visit through the sidebar lands on the builder's home tab.
    m_defaults.setString(QStringLiteral("wexaAIBuilderApp"), QStringLiteral("Home"));
    m_defaults.setBool(QStringLiteral("wexaAppBuilderHasSeenHome"), true);
}

void SidebarModel::setSidebarCollapsed(bool collapsed) {
    if (collapsed == m_sidebarCollapsed) return;
    m_sidebarCollapsed = collapsed;
    emit sidebarCollapsedChanged(collapsed);
}

QString SidebarModel::collapseSymbol() const {
    return m_sidebarCollapsed ? QStringLiteral("sidebar.left") : QStringLiteral("sidebar.leading");
}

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

bool SidebarModel::showsBrowserSidePanel() const {
    return m_browserSidePanelVisible && m_window.section() != browserSection;
}

}  // namespace nubo
