#include "app/MainView.h"

#include "app/AppActions.h"
#include "app/AppContext.h"
#include "app/BrandImage.h"
#include "app/FloatingControls.h"
#include "app/KeyboardPermissionSetupView.h"
#include "app/NoticeCapsule.h"
#include "app/RegularWorkspace.h"
#include "app/Sidebar.h"
#include "app/SidebarModel.h"
#include "app/WexaRegistrationView.h"
#include "app/sections/BrowserSection.h"
#include "app/sections/SectionRegistry.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/WexaAccountStore.h"
#include "picker/NuboPickerPanel.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "trigger/TriggerContext.h"
#include "ui/AccessibleControls.h"
#include "ui/DesktopColorScheme.h"
#include "ui/SlideAnimation.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"
#include "ui/WheelGuard.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace nubo {

namespace {

struct Look {
    static constexpr int sidebarHideMs = 200;
    static constexpr int panelSlideMs = 180;
    // The narrowest a web page beside the browser panel may get before the
    // sidebar folds to its symbols to make room.
    static constexpr int pageBesidePanel = 400;
};

}  // namespace

MainView::MainView(AppContext& app, QWidget* parent) : QWidget(parent), m_app(app), m_navigation(app.navigation()) {
    installAccessibleControls();
    installWheelGuard();
    setWindowTitle(QStringLiteral("Nubo"));
    setMinimumSize(minimumWidth, minimumHeight);
    m_app.setDialogParent(this);
    // Closing the window leaves Nubo expanding in the background; this is the
    // way out that needs no tray.
    auto* quit = new QAction(quitText, this);
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, [] { QCoreApplication::exit(0); });
    addAction(quit);

    // Pages take their colours as they are built: the stored theme comes first.
    m_desktopScheme = new DesktopColorScheme(this);
    applyThemeToApplication(currentTheme());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);
    // The sign-in page is built when first shown (showGateOrWorkspace), which a
    // start with an account signed in skips.
    m_pages->addWidget(buildWorkspace());

    // The notice floats over the content rather than taking a row of its own.
    m_notice = new NoticeCapsule(this, m_layouts);
    TriggerContext& state = m_app.state();
    connect(&state, &TriggerContext::noticeChanged, m_notice, &NoticeCapsule::showNotice);
    m_notice->showNotice(state.notice());
    new FloatingControls(m_app, this);

    connect(&m_app.account(), &WexaAccountStore::isAuthenticatedChanged, this, &MainView::signedInChanged);
    connect(&state, &TriggerContext::permissionSetupRequested, this, &MainView::showPermissionSheet);
    connect(&m_navigation, &SidebarModel::sectionChanged, this, &MainView::showLayout);
    connect(&m_navigation, &SidebarModel::sidebarHiddenChanged, this, &MainView::slideSidebar);
    connect(&m_navigation, &SidebarModel::browserSidePanelVisibleChanged, this, &MainView::slideBrowserPanel);
    connect(&m_app.defaults(), &Defaults::changed, this, [this](const QString& key) {
        if (key == Theme::setting.key) applyTheme();
    });
    connect(m_desktopScheme, &DesktopColorScheme::changed, this, &MainView::applyTheme);
    applyTheme();
    connect(&m_app.actions(), &AppActions::windowRequested, this, &MainView::bringForward);
    connect(&m_app.db(), &DB::takeOverOffered, this, &MainView::askTakeOver);
    connect(&m_app.db(), &DB::loadedChanged, this, &MainView::showLoading);
    showGateOrWorkspace();
    // A signed-in start reads the library while the window is still being
    // built and shown, rather than only once it is on screen.
    if (m_app.account().isAuthenticated()) m_app.activateSignedInProfile();
    showLoading();
}

MainView::~MainView() {
    // The context outlives the window: nothing of it may keep pointing here.
    m_app.setPicker(nullptr);
    m_app.setDialogParent(nullptr);
}

QWidget* MainView::buildWorkspace() {
    m_workspaceRow = new QWidget(m_pages);
    m_workspaceRow->setObjectName(QStringLiteral("workspaceRow"));
    auto* row = new QHBoxLayout(m_workspaceRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebar = new Sidebar(m_navigation, m_workspaceRow);
    row->addWidget(m_sidebar);

    m_layouts = new QStackedWidget(m_workspaceRow);
    m_layouts->setObjectName(QStringLiteral("workspaceLayouts"));
    m_app.setPageArea(m_layouts);
    const SectionRegistry& sections = m_app.sections();
    m_regular = new RegularWorkspace(
        m_navigation,
        [this, &sections](const QString& section, QWidget* parent) { return sections.createPage(section, m_app, parent); },
        m_layouts);
    m_layouts->addWidget(m_regular);
    row->addWidget(m_layouts, 1);

    m_panelDivider = new QFrame(m_workspaceRow);
    m_panelDivider->setFrameShape(QFrame::VLine);
    m_panelDivider->setFrameShadow(QFrame::Plain);
    row->addWidget(m_panelDivider);
    m_panelDivider->hide();
    showLayout();
    return m_workspaceRow;
}

// The browser's layout and its side panel are built the first time they are
// shown: most starts never open them, and the window comes up sooner without.
QWidget* MainView::browserLayout() {
    if (!m_browserLayout) {
        m_browserLayout = m_app.sections().createPage(SidebarModel::browserSection, m_app, m_layouts);
        m_layouts->addWidget(m_browserLayout);
    }
    return m_browserLayout;
}

QWidget* MainView::browserPanel() {
    if (!m_browserPanel) {
        m_browserPanel = BrowserSection::createPanel(m_app, m_workspaceRow);
        m_browserPanel->hide();
        m_workspaceRow->layout()->addWidget(m_browserPanel);
    }
    return m_browserPanel;
}

void MainView::showLayout() {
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

void MainView::slideSidebar() {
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
void MainView::keepBrowserPanelWhole(bool panel) {
    m_layouts->setSizePolicy(panel ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
    fitSidebar();
}

void MainView::fitSidebar() {
    if (!m_sidebar) return;
    m_sidebar->setNarrowed(m_navigation.showsBrowserSidePanel() &&
                           width() < SidebarModel::expandedWidth + BrowserSection::panelWidth + Look::pageBesidePanel);
}

void MainView::slideBrowserPanel() {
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

// Only a normal window's size and place are the user's choice; a maximised
// one opens again as it was before.
bool MainView::placedByUser() const {
    return m_sizeRestored && isVisible() &&
           !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

void MainView::storePlacement(const QString& key, int value) {
    Defaults& defaults = m_app.defaults();
    if (defaults.intValue(key) != value) defaults.setInt(key, value);
}

void MainView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitSidebar();
    if (!placedByUser()) return;
    storePlacement(widthKey, width());
    storePlacement(heightKey, height());
}

void MainView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!placedByUser()) return;
    storePlacement(xKey, x());
    storePlacement(yKey, y());
}

QSize MainView::openingSize(std::optional<QSize> stored, QSize available) {
    QSize size = stored && stored->isValid() ? *stored : comfortableSize;
    if (!stored && available.isValid()) {
        // Some room around a first window, so it reads as a window on a small screen.
        available = QSize(available.width() * 9 / 10, available.height() * 9 / 10);
    }
    if (available.isValid()) size = size.boundedTo(available);
    return size.expandedTo(QSize(minimumWidth, minimumHeight));
}

std::optional<QPoint> MainView::openingPosition(std::optional<QPoint> stored, const QList<QRect>& available) {
    // A screen unplugged since, or a smaller one, would leave the window out of reach.
    if (!stored || std::none_of(available.cbegin(), available.cend(),
                                [&](const QRect& screen) { return screen.contains(*stored); }))
        return std::nullopt;
    return stored;
}

void MainView::restorePlacement() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    QList<QRect> screens;
    for (const QScreen* each : QGuiApplication::screens()) screens << each->availableGeometry();
    restorePlacement(screen ? screen->availableGeometry().size() : QSize(), screens);
}

void MainView::restorePlacement(QSize available, const QList<QRect>& screens) {
    const Defaults& defaults = m_app.defaults();
    // Whatever the file holds, what is read fits an int.
    const auto stored = [&defaults](const QString& key, qint64 low) -> std::optional<int> {
        const auto value = defaults.intValue(key);
        if (!value) return std::nullopt;
        return int(std::clamp<qint64>(*value, low, 1 << 15));
    };
    const auto width = stored(widthKey, 0);
    const auto height = stored(heightKey, 0);
    std::optional<QSize> storedSize;
    if (width && height) storedSize = QSize(*width, *height);
    resize(openingSize(storedSize, available));
    const auto x = stored(xKey, -(1 << 15));
    const auto y = stored(yKey, -(1 << 15));
    if (const auto position = openingPosition(x && y ? std::optional(QPoint(*x, *y)) : std::nullopt, screens))
        move(*position);
    m_sizeRestored = true;
}

Theme MainView::currentTheme() const {
    return Theme::forSetting(Theme::setting.read(m_app.defaults()), m_desktopScheme->scheme());
}

void MainView::applyTheme() {
    const Theme theme = currentTheme();
    // Sheets, menus and the floating picker are windows of their own: they take
    // the theme from the application.
    applyThemeToApplication(theme);
    m_regular->setBackground(theme.color(Theme::Role::WorkspaceBackground));
}

void MainView::showGateOrWorkspace() {
    if (!m_app.account().isAuthenticated() && !m_registration) {
        // A successful sign-in also changes the signed-in state, which activates the
        // profile; activating it a second time would abandon the first activation's
        // media copy before the shortcuts' paths were moved over.
        m_registration = new WexaRegistrationView(m_app.account(), m_pages);
        m_pages->addWidget(m_registration);
    }
    QWidget* page = m_app.account().isAuthenticated() ? m_workspaceRow : static_cast<QWidget*>(m_registration);
    m_pages->setCurrentWidget(page);
    page->setFocus();
}

void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_appeared) return;
    m_appeared = true;
    m_pages->currentWidget()->setFocus();
    // The picker exists once a window is on screen; tests that never show the
    // window run without one.
    m_picker = new NuboPickerPanel(m_app.defaults(), m_app.session(), this);
    m_picker->setBrandImage(wexaBrandImage().value_or(QImage()));
    m_app.setPicker(m_picker);
    if (!m_app.account().isAuthenticated()) return;
    if (!m_app.slashReady()) showPermissionSheet();
    m_app.shortcutList().refreshVisibleClips();
}

void MainView::signedInChanged(bool signedIn) {
    if (!signedIn) {
        // Sheets and alerts of the account that left go with it, and so does what
        // it typed; the keyboard sheet comes back with the next sign-in.
        for (QDialog* dialog : findChildren<QDialog*>()) dialog->close();
        if (m_registration) m_registration->clearForm();
    }
    showGateOrWorkspace();
    if (!signedIn) return;
    if (!m_app.slashReady()) showPermissionSheet();
    m_app.activateSignedInProfile();
}

void MainView::showPermissionSheet() {
    if (m_permissionSheet) return;
    auto reveal = [] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()));
    };
    m_permissionSheet = new KeyboardPermissionSetupView(m_app.delegate(), reveal, this);
    m_permissionSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_permissionSheet->open();
}

// The window is up before a large library has loaded; the notice line says so
// until it is ready.
void MainView::showLoading() {
    TriggerContext& state = m_app.state();
    if (!m_app.db().isLoaded() && m_app.account().isAuthenticated()) state.setNotice(loadingNotice);
    else if (state.notice() == loadingNotice) state.setNotice(QString());
}

// Shortcuts from before profiles (or an old e-mail profile) go to an account
// only when its owner says so.
void MainView::askTakeOver() {
    DB& db = m_app.db();
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Import earlier shortcuts?"),
                                db.takeOverQuestion(), QMessageBox::NoButton, this);
    QPushButton* import = box->addButton(QStringLiteral("Import"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Not now"), QMessageBox::RejectRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, &db, [&db, box, import] {
        if (box->clickedButton() == import) db.acceptTakeOver();
        else db.declineTakeOver();
    });
    box->open();
}

bool MainView::event(QEvent* event) {
    // The first web page changes how the window is drawn (through OpenGL), and
    // Qt 6.4 makes a window that is already on screen anew for it: a new X
    // window, which the window manager places as a new one, in a spot of its
    // own. The new window goes back where the old one stood. (Making the window
    // ready for OpenGL from the start would spare that, but costs every start a
    // second OpenGL context and a slower first frame.)
    if (event->type() == QEvent::WinIdChange) {
        if (!internalWinId() && isVisible()) m_remaking = Placement{geometry(), windowState()};
        else if (internalWinId() && m_remaking && windowHandle()) windowHandle()->installEventFilter(this);
    }
    return QWidget::event(event);
}

bool MainView::eventFilter(QObject* watched, QEvent* event) {
    // Once the new window is on screen, the window manager has placed it.
    if (event->type() == QEvent::Expose && m_remaking && watched == windowHandle() && windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        const Placement was = *std::exchange(m_remaking, std::nullopt);
        // A maximized or full-screen window is the window manager's to place.
        if (!(was.states & (Qt::WindowMaximized | Qt::WindowFullScreen)) && geometry() != was.geometry)
            setGeometry(was.geometry);
    }
    return QWidget::eventFilter(watched, event);
}

void MainView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A window shown again is placed anew by the window manager (often in a
    // corner), unless it is told where.
    if (!isMinimized()) m_closedAt = pos();
}

void MainView::bringForward() {
    if (!isVisible() && m_closedAt) move(*m_closedAt);
    show();
    raise();
    activateWindow();
}

}  // namespace nubo
