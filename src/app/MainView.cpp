#include "app/MainView.h"

#include "app/AppActions.h"
#include "app/AppContext.h"
#include "app/BrandImage.h"
#include "app/FloatingControls.h"
#include "app/KeyboardPermissionSetupView.h"
#include "app/NoticeCapsule.h"
#include "app/WexaRegistrationView.h"
#include "app/WindowPlacement.h"
#include "app/WorkspaceRow.h"
#include "core/Defaults.h"
#include "core/WexaAccountStore.h"
#include "picker/NuboPickerPanel.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "trigger/TriggerContext.h"
#include "ui/AccessibleControls.h"
#include "ui/DesktopColorScheme.h"
#include "ui/FocusInSight.h"
#include "ui/ManyLineBoxes.h"
#include "ui/ReturnPresses.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"
#include "ui/WheelGuard.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace nubo {

MainView::MainView(AppContext& app, QWidget* parent) : QWidget(parent), m_app(app) {
    installAccessibleControls();
    installWheelGuard();
    installManyLineBoxes();
    installReturnPresses();
    installFocusInSight();
    setWindowTitle(QStringLiteral("Nubo"));
    setMinimumSize(minimumWidth, minimumHeight);
    m_placement = new WindowPlacement(*this, m_app.defaults());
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
    m_workspace = new WorkspaceRow(m_app, m_pages);
    m_pages->addWidget(m_workspace);

    // The notice floats over the content rather than taking a row of its own.
    m_notice = new NoticeCapsule(this, m_workspace->pageArea());
    TriggerContext& state = m_app.state();
    connect(&state, &TriggerContext::noticeChanged, m_notice, &NoticeCapsule::showNotice);
    m_notice->showNotice(state.notice());
    new FloatingControls(m_app, this);

    connect(&m_app.account(), &WexaAccountStore::isAuthenticatedChanged, this, &MainView::signedInChanged);
    connect(&state, &TriggerContext::permissionSetupRequested, this, &MainView::showPermissionSheet);
    connect(&m_app.defaults(), &Defaults::changed, this, [this](const QString& key) {
        if (key == Theme::setting.key) applyTheme();
    });
    connect(m_desktopScheme, &DesktopColorScheme::changed, this, &MainView::applyTheme);
    applyTheme();
    connect(&m_app.actions(), &AppActions::windowRequested, this, &MainView::bringForward);
    showGateOrWorkspace();
    m_app.openStartingProfile();
}

MainView::~MainView() {
    // The context outlives the window: nothing of it may keep pointing here.
    m_app.setPicker(nullptr);
    m_app.setDialogParent(nullptr);
}

Theme MainView::currentTheme() const {
    return Theme::forSetting(Theme::setting.read(m_app.defaults()), m_desktopScheme->scheme());
}

void MainView::applyTheme() {
    const Theme theme = currentTheme();
    // Sheets, menus and the floating picker are windows of their own: they take
    // the theme from the application.
    applyThemeToApplication(theme);
    m_workspace->setBackground(theme.color(Theme::Role::WorkspaceBackground));
}

void MainView::showGateOrWorkspace() {
    if (!m_app.account().isAuthenticated() && !m_registration) {
        // A successful sign-in also changes the signed-in state, which activates the
        // profile; activating it a second time would abandon the first activation's
        // media copy before the shortcuts' paths were moved over.
        m_registration = new WexaRegistrationView(m_app.account(), m_pages);
        m_pages->addWidget(m_registration);
    }
    QWidget* page = m_app.account().isAuthenticated() ? static_cast<QWidget*>(m_workspace) : m_registration;
    m_pages->setCurrentWidget(page);
    focusCurrentPage();
}

// The workspace itself is only the filler around the sidebar and the page:
// the keyboard starts on the page's first control, as a Tab into it would.
void MainView::focusCurrentPage() {
    QWidget* current = m_pages->currentWidget();
    if (current == m_workspace && focusFirstControl(m_workspace->page())) return;
    current->setFocus();
}

void MainView::closeEvent(QCloseEvent* event) {
    // Closing leaves Nubo expanding in the background. A close that Qt sees
    // accepted takes the X window down too; hidden instead, the same window
    // comes back, where it stood.
    event->ignore();
    hide();
}

void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_appeared) return;
    m_appeared = true;
    focusCurrentPage();
    // The picker exists once a window is on screen; tests that never show the
    // window run without one.
    m_picker = new NuboPickerPanel(m_app.defaults(), m_app.session(), this);
    m_picker->setBrandImage(wexaBrandImage().value_or(QImage()));
    m_app.setPicker(m_picker);
    if (!m_app.account().isAuthenticated()) return;
    if (!m_app.slashReady()) showPermissionSheet();
    m_app.shortcutList().refreshVisibleClips();
}

// Every Tab and Shift+Tab of the window ends here: the workspace's order is
// put right first, whatever was built since the last one.
bool MainView::focusNextPrevChild(bool next) {
    m_workspace->orderTabStops();
    return QWidget::focusNextPrevChild(next);
}

void MainView::signedInChanged(bool signedIn) {
    if (!signedIn) {
        // Sheets and alerts of the account that left go with it, and so does what
        // it typed; the keyboard sheet comes back with the next sign-in.
        for (QDialog* dialog : findChildren<QDialog*>()) dialog->close();
        if (m_registration) m_registration->startAfresh();
    }
    showGateOrWorkspace();
    if (!signedIn) return;
    if (!m_app.slashReady()) showPermissionSheet();
    m_app.activateSignedInProfile();
}

void MainView::showPermissionSheet() {
    if (m_permissionSheet) return;
    m_permissionSheet = new KeyboardPermissionSetupView(m_app.delegate(), {}, this);
    m_permissionSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_permissionSheet->open();
}

void MainView::bringForward() {
    m_placement->returnToWhereClosed();
    show();
    raise();
    activateWindow();
}

}  // namespace nubo
