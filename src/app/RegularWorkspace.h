#pragma once

#include "ui/FootRoom.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace nubo {

class SidebarModel;
class WorkspaceTopBar;

// The right-hand side of the main window for every section but "Browser": the
// gradient top bar over the current section's page. The page is built anew on
// each switch (a page's passing state does not outlive leaving it); pages that
// scroll get a 28-point margin, and room at their foot to scroll their last
// controls above the window's floating buttons.
class RegularWorkspace : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*(const QString& section, QWidget* parent)>;

    static constexpr int pagePadding = 28;
    static constexpr int floatingButtonsRoom = footRoom::floatingButtonsHeight;

    RegularWorkspace(SidebarModel& model, PageFactory pages, QWidget* parent = nullptr);
    // Pages left and not yet freed go with the workspace: they use the stores
    // the window is built over, which go after it.
    ~RegularWorkspace() override;

    // The current section's page, as the factory built it.
    QWidget* page() const { return m_page; }
    // True when the page sits in a scroll view (every section that asks for one).
    bool pageScrolls() const;

    // The theme's workspace colour; a new one also builds the page again in it.
    void setBackground(const QColor& color);

    // Builds the current section's page again (its data changed beneath it).
    // Safe from any caller, the old page's own controls included.
    void rebuildPage();

private:
    void retirePage();
    void rebuildKeepingPlace();
    // The keyboard, when it was in the page that leaves, goes to the new page's
    // first control, or stays for the caller to place.
    void replacePage(bool keyboardToFirstControl);

    SidebarModel& m_model;
    PageFactory m_pages;
    QVBoxLayout* m_layout = nullptr;
    WorkspaceTopBar* m_topBar = nullptr;
    QPointer<QWidget> m_holder;
    QPointer<QWidget> m_page;
    QList<QPointer<QWidget>> m_retired;   // pages left, until they are freed
};

}  // namespace nubo
