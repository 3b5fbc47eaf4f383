#pragma once

#include <QWidget>

class QColor;
class QFrame;
class QStackedWidget;

namespace nubo {

class AppContext;
class RegularWorkspace;
class Sidebar;
class SidebarModel;

// The signed-in workspace: the sidebar beside the regular or the browser
// layout, and the compact browser panel at its end, each shown and slid as the
// navigation says.
class WorkspaceRow : public QWidget {
    Q_OBJECT
public:
    WorkspaceRow(AppContext& app, QWidget* parent = nullptr);

    // Where the sections' pages show.
    QWidget* pageArea() const;
    // The current section's page (the browser's whole layout for "Browser").
    QWidget* page() const;
    void setBackground(const QColor& color);
    // Puts the window's Tab order in the screen's: the sidebar, the page under
    // its top bar, the browser panel, then the floating buttons. Cheap when it
    // already is.
    void orderTabStops();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* browserLayout();
    QWidget* browserPanel();
    void showLayout();
    void slideSidebar();
    void slideBrowserPanel();
    void keepBrowserPanelWhole(bool panel);
    void fitSidebar();

    AppContext& m_app;
    SidebarModel& m_navigation;
    Sidebar* m_sidebar = nullptr;
    QStackedWidget* m_layouts = nullptr;
    RegularWorkspace* m_regular = nullptr;
    QWidget* m_browserLayout = nullptr;
    QFrame* m_panelDivider = nullptr;
    QWidget* m_browserPanel = nullptr;
};

}  // namespace nubo
