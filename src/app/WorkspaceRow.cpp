#include "app/WorkspaceRow.h"

#include "app/AppContext.h"
#include "app/RegularWorkspace.h"
#include "app/Sidebar.h"
#include "app/SidebarModel.h"
#include "app/sections/BrowserSection.h"
#include "app/sections/SectionRegistry.h"
#include "ui/SlideAnimation.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>

#include <iterator>

namespace nubo {

namespace {

struct Look {
    static constexpr int sidebarHideMs = 200;
    static constexpr int panelSlideMs = 180;
    // The narrowest a web page beside the browser panel may get before the
    // sidebar folds to its symbols to make room.
    static constexpr int pageBesidePanel = 400;
};

// Closes the popups (menus, popovers, lists of a combo box) opened from a
// widget under `area`. They are windows of their own, which hiding or
// retiring the page beneath them leaves on screen, offering its actions.
void closePopupsOver(const QWidget* area) {
    QList<QPointer<QWidget>> over;
    for (QWidget* popup : QApplication::topLevelWidgets()) {
        if (popup->windowType() != Qt::Popup || !popup->isVisible()) continue;
        // isAncestorOf stops at windows; a submenu's way goes through its menu.
        const QWidget* from = popup->parentWidget();
        while (from && from != area) from = from->parentWidget();
        if (from) over << popup;
    }
    // A menu that goes as it closes takes its submenus with it.
    for (const QPointer<QWidget>& popup : over)
        if (popup) popup->close();
}

}  // namespace

WorkspaceRow::WorkspaceRow(AppContext& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_navigation(app.navigation()) {
    setObjectName(QStringLiteral("workspaceRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebar = new Sidebar(m_navigation, this);
    row->addWidget(m_sidebar);

    m_layouts = new QStackedWidget(this);
    m_layouts->setObjectName(QStringLiteral("workspaceLayouts"));
    m_app.setPageArea(m_layouts);
    // Before the page leaves (the workspace below retires it on the same
    // signal): a section change that comes while a page's popup is open (a
    // screen reader's) takes the popup with the page.
    connect(&m_navigation, &SidebarModel::sectionChanged, this, [this] { closePopupsOver(m_layouts); });
    const SectionRegistry& sections = m_app.sections();
    m_regular = new RegularWorkspace(
        m_navigation,
        [this, &sections](const QString& section, QWidget* parent) { return sections.createPage(section, m_app, parent); },
        m_layouts);
    m_layouts->addWidget(m_regular);
    row->addWidget(m_layouts, 1);

    m_panelDivider = new QFrame(this);
    m_panelDivider->setFrameShape(QFrame::VLine);
    m_panelDivider->setFrameShadow(QFrame::Plain);
    row->addWidget(m_panelDivider);
    m_panelDivider->hide();
    showLayout();

    connect(&m_navigation, &SidebarModel::sectionChanged, this, &WorkspaceRow::showLayout);
    connect(&m_navigation, &SidebarModel::sidebarHiddenChanged, this, &WorkspaceRow::slideSidebar);
    connect(&m_navigation, &SidebarModel::browserSidePanelVisibleChanged, this, &WorkspaceRow::slideBrowserPanel);
}

QWidget* WorkspaceRow::pageArea() const { return m_layouts; }

QWidget* WorkspaceRow::page() const {
    return m_layouts->currentWidget() == m_regular ? m_regular->page() : m_layouts->currentWidget();
}

void WorkspaceRow::setBackground(const QColor& color) { m_regular->setBackground(color); }

// A widget joins the window's Tab order at its end when it is made: a page
// built after the browser panel, or a row a page adds later, would otherwise
// follow the panel's stops though it is drawn left of them. The window's own
// stops (the floating buttons over its corner) come last.
void WorkspaceRow::orderTabStops() {
    QWidget* const regions[] = {m_sidebar, m_layouts, m_browserPanel};
    constexpr int outside = int(std::size(regions));
    QList<QWidget*> stops[outside + 1];
    bool ordered = true;
    int last = 0;
    QWidget* const top = window();
    for (QWidget* at = top->nextInFocusChain(); at && at != top; at = at->nextInFocusChain()) {
        if (at->focusPolicy() == Qt::NoFocus) continue;
        int region = outside;
        for (int i = 0; i < outside && region == outside; ++i)
            if (regions[i] && regions[i]->isAncestorOf(at)) region = i;
        ordered = ordered && region >= last;
        last = region;
        stops[region] << at;
    }
    if (ordered) return;
    QWidget* previous = nullptr;
    for (const QList<QWidget*>& region : stops)
        for (QWidget* stop : region) {
            if (previous) QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
}

void WorkspaceRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitSidebar();
}

// The browser's layout and its side panel are built the first time they are
// shown: most starts never open them, and the window comes up sooner without.
QWidget* WorkspaceRow::browserLayout() {
    if (!m_browserLayout) {
        m_browserLayout = m_app.sections().createPage(SidebarModel::browserSection, m_app, m_layouts);
        m_layouts->addWidget(m_browserLayout);
    }
    return m_browserLayout;
}

QWidget* WorkspaceRow::browserPanel() {
    if (!m_browserPanel) {
        m_browserPanel = BrowserSection::createPanel(m_app, this);
        m_browserPanel->hide();
        layout()->addWidget(m_browserPanel);
    }
    return m_browserPanel;
}

void WorkspaceRow::showLayout() {
    // Moving to or from "Browser" swaps the whole workspace; the sidebar stays.
    const bool browser = m_navigation.section() == SidebarModel::browserSection;
    m_layouts->setCurrentWidget(browser ? browserLayout() : m_regular);
    const bool panel = m_navigation.showsBrowserSidePanel();
    keepBrowserPanelWhole(panel);
    m_panelDivider->setVisible(panel);
    if (panel && browserPanel()->isHidden()) {
        m_browserPanel->setFixedWidth(BrowserSection::panelWidth);
        m_browserPanel->show();
    } else if (!panel && m_browserPanel) {
        m_browserPanel->hide();
    }
}

void WorkspaceRow::slideSidebar() {
    if (!m_navigation.sidebarHidden()) {
        m_sidebar->setFixedWidth(0);
        m_sidebar->show();
        const int width = m_sidebar->shownCollapsed() ? SidebarModel::collapsedWidth : SidebarModel::expandedWidth;
        slideWidth(m_sidebar, width, Look::sidebarHideMs);
        return;
    }
    slideWidth(m_sidebar, 0, Look::sidebarHideMs, [this] {
        // A show that came in meanwhile replaced this slide and keeps the column.
        if (m_navigation.sidebarHidden()) m_sidebar->hide();
    });
}

// Beside the browser panel the page may be narrower than it asks for, so in
// a small window the panel stays whole and the page gives way.
void WorkspaceRow::keepBrowserPanelWhole(bool panel) {
    m_layouts->setSizePolicy(panel ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
    fitSidebar();
}

// Folded by the window and the panel setting alone, never by the section: a
// sidebar that changed with the section would move its rows under the pointer.
void WorkspaceRow::fitSidebar() {
    m_sidebar->setNarrowed(m_navigation.browserSidePanelVisible() &&
                           width() < SidebarModel::expandedWidth + BrowserSection::panelWidth + Look::pageBesidePanel);
}

void WorkspaceRow::slideBrowserPanel() {
    keepBrowserPanelWhole(m_navigation.showsBrowserSidePanel());
    if (!m_navigation.showsBrowserSidePanel()) {
        m_panelDivider->hide();
        if (!m_browserPanel || m_browserPanel->isHidden()) return;
        slideWidth(m_browserPanel, 0, Look::panelSlideMs, [this] {
            if (!m_navigation.showsBrowserSidePanel()) m_browserPanel->hide();
        });
        return;
    }
    m_panelDivider->show();
    if (browserPanel()->isHidden()) m_browserPanel->setFixedWidth(0);
    m_browserPanel->show();
    slideWidth(m_browserPanel, BrowserSection::panelWidth, Look::panelSlideMs);
}

}  // namespace nubo
