#include "app/RegularWorkspace.h"

#include "app/SidebarModel.h"
#include "app/WorkspaceTopBar.h"
#include "app/sections/SectionRegistry.h"
#include "ui/DeleteOutsideLoops.h"
#include "ui/FocusInSight.h"
#include "ui/FootRoomScrollArea.h"
#include "ui/SidewaysScrollArea.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace nubo {

RegularWorkspace::RegularWorkspace(SidebarModel& model, PageFactory pages, QWidget* parent)
    : QWidget(parent), m_model(model), m_pages(std::move(pages)) {
    setObjectName(QStringLiteral("regularWorkspace"));
    setAutoFillBackground(true);
    // The application's theme is already chosen: a dark start builds its first page once, not twice.
    setBackground(Theme::current().color(Theme::Role::WorkspaceBackground));

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_topBar = new WorkspaceTopBar(model, this);
    m_layout->addWidget(m_topBar);

    connect(&m_model, &SidebarModel::sectionChanged, this, [this](const QString& section) {
        // The browser layout replaces this workspace; its page waits until we return.
        if (section != SidebarModel::browserSection) rebuildPage();
    });
    rebuildPage();
}

void RegularWorkspace::setBackground(const QColor& color) {
    const bool changed = palette().color(QPalette::Window) != color;
    QPalette shade = palette();
    shade.setColor(QPalette::Window, color);
    setPalette(shade);
    // Pages bake the theme's colours as they are built, so a new theme builds the
    // page again, as a switch to it would. At the next turn: the click that chose
    // the theme may still be running inside the page.
    if (changed && m_page)
        QMetaObject::invokeMethod(this, [this] {
            if (m_model.section() != SidebarModel::browserSection) rebuildKeepingPlace();
        }, Qt::QueuedConnection);
}

void RegularWorkspace::rebuildKeepingPlace() {
    // The same page built again has the same Tab stops in the same order: the
    // keyboard goes back to the stop it was on, and the page to where it was
    // scrolled, once the new page is shown and laid out.
    auto* area = qobject_cast<QScrollArea*>(m_holder.data());
    const QPoint scrolled = area ? QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()) : QPoint();
    QWidget* focused = QApplication::focusWidget();
    const qsizetype stop = focused && m_holder && m_holder->isAncestorOf(focused) ? tabStopsIn(m_holder).indexOf(focused) : -1;
    replacePage(false);
    QMetaObject::invokeMethod(m_holder, [holder = m_holder.data(), scrolled] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (auto* sideways = qobject_cast<SidewaysScrollArea*>(holder)) {
            sideways->scrollTo(scrolled.x());
        } else if (auto* area = qobject_cast<QScrollArea*>(holder)) {
            area->horizontalScrollBar()->setValue(scrolled.x());
            area->verticalScrollBar()->setValue(scrolled.y());
        }
    }, Qt::QueuedConnection);
    // Removing the page moved the keyboard on.
    if (stop >= 0) giveKeyboardBackLater(m_holder, [holder = m_holder.data(), stop] { return tabStopsIn(holder).value(stop); });
}

bool RegularWorkspace::pageScrolls() const { return qobject_cast<FootRoomScrollArea*>(m_holder.data()) != nullptr; }

void RegularWorkspace::retirePage() {
    if (!m_holder) return;
    // The control that asked for the change may still be running inside the
    // old page (a button's click, a sheet's own code after it, a file dialog
    // it opened): the page leaves the screen and the window now and is
    // destroyed once that event, and any loop opened from it, has returned.
    QWidget* old = m_holder;
    m_layout->removeWidget(old);
    old->hide();
    old->setParent(nullptr);
    m_retired.removeAll(nullptr);
    m_retired.append(old);
    deleteOutsideLoops(old);
}

RegularWorkspace::~RegularWorkspace() {
    for (const QPointer<QWidget>& page : std::as_const(m_retired)) delete page.data();
}

void RegularWorkspace::rebuildPage() { replacePage(true); }

void RegularWorkspace::replacePage(bool keyboardToFirstControl) {
    // The window's own focus widget, also while a dialog over it has the keys.
    QWidget* keys = window()->focusWidget();
    const bool keyboardLeaves = m_holder && keys && m_holder->isAncestorOf(keys);
    // Hidden with the keyboard, the old page would pass it on to the next stop
    // of the window: the floating buttons after the page, or, under a dialog,
    // whatever comes first when the window is active again.
    if (keyboardLeaves) keys->clearFocus();
    retirePage();
    const QString section = m_model.section();
    // Beside the browser panel the column may be narrower than a page can be:
    // the page then scrolls sideways rather than lose its trailing controls.
    if (!SectionRegistry::shared().scrolls(section)) {
        // Such a page (the builder) fills the rest of the window itself.
        auto* sideways = new SidewaysScrollArea(this);
        sideways->setObjectName(QStringLiteral("pageSideways"));
        m_page = m_pages(section, sideways);
        sideways->setWidget(m_page);
        m_holder = sideways;
    } else {
        auto* scroll = new FootRoomScrollArea(this);
        scroll->setObjectName(QStringLiteral("pageScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        showSidewaysThumb(scroll->horizontalScrollBar());
        auto* content = new QWidget(scroll);
        content->setAutoFillBackground(false);
        auto* padded = new QVBoxLayout(content);
        padded->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
        m_page = m_pages(section, content);
        padded->addWidget(m_page, 1);
        scroll->setWidget(content);
        scroll->viewport()->setAutoFillBackground(false);
        m_holder = scroll;
    }
    m_layout->addWidget(m_holder, 1);
    // The keyboard goes on in the new page, at its first control in view once it shows,
    // unless what the change opened has taken it meanwhile.
    if (keyboardLeaves && keyboardToFirstControl)
        giveKeyboardBackLater(m_holder, [holder = m_holder.data()] { return firstControlInView(holder); });
}

}  // namespace nubo
