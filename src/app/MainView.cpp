#include "app/MainView.h"

#include "ai/AIModelProfileStore.h"
#include "ai/APIConfigurationView.h"
#include "ai/SharedAIClient.h"
#include "app/BrandImage.h"
#include "app/DashboardStatsPage.h"
#include "app/RegularWorkspace.h"
#include "app/SectionPlaceholder.h"
#include "app/SettingsSection.h"
#include "app/Sidebar.h"
#include "app/SidebarModel.h"
#include "app/SlideAnimation.h"
#include "app/WindowAppearance.h"
#include "app/WorkspaceTopBar.h"
#include "app/WexaRegistrationView.h"
#include "core/DB.h"
#include "core/KeyStore.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "core/WexaAccountStore.h"
#include "picker/KeyboardPermissionSetupView.h"
#include "picker/NuboPickerPanel.h"
#include "platform/PlatformServices.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "shortcuts/dashboard/ShortcutsPage.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "shortcuts/sheets/ShortcutSheetsHost.h"
#include "transfer/BulkSheet.h"
#include "transfer/BulkSheetModel.h"
#include "transfer/CsvTransfer.h"
#include "transfer/ProfileBackup.h"
#include "transfer/RowImport.h"
#include "transfer/ShortcutCsv.h"
#include "trigger/DefaultMediaDownload.h"
#include "trigger/InlineAICommands.h"
#include "trigger/NuboAppDelegate.h"
#include "trigger/PickerActions.h"
#include "trigger/ShortcutExpansion.h"
#include "trigger/TriggerSession.h"
#include "trigger/WexaBrowserTabs.h"
#include "trigger/WindowState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace nubo {

namespace {

const QString& dashboardSection = SidebarModel::dashboardSection;
const QString& apiSection = SidebarModel::apiSection;
const QString& browserSection = SidebarModel::browserSection;
const QString myShortcutsSection = QStringLiteral("My shortcuts");

// The sections whose page is the shortcuts page, with their own view under its header.
const QStringList& shortcutsPageSections() {
    static const QStringList sections{myShortcutsSection, QStringLiteral("Shortcut ideas"), QStringLiteral("Settings"),
                                      QStringLiteral("Apps & links"), QStringLiteral("Wexa Studio")};
    return sections;
}

struct Look {
    static constexpr int sidebarHideMs = 200;
    static constexpr int panelSlideMs = 180;
    static constexpr int noticeInset = 12;
    static constexpr int noticeBottom = 18;
    static constexpr int noticeSideRoom = 80;
    static inline const QColor accent = QColor::fromRgbF(0.57, 0.16, 0.95);
    static inline const QColor workspaceLight = QColor::fromRgbF(0.97, 0.95, 1.0);
};

// A plain bar with the two sidebar toggles, so a hidden sidebar can come back
// from the interim browser pages too.
QWidget* toggleBar(SidebarModel& model, const QString& title, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setAutoFillBackground(true);
    QPalette shade = bar->palette();
    shade.setColor(QPalette::Window, QColor::fromRgbF(0.15, 0.04, 0.35));
    bar->setPalette(shade);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 9, 18, 9);
    row->setSpacing(13);
    row->addWidget(makeSidebarToggle(model, true, bar));
    row->addWidget(makeSidebarToggle(model, false, bar));
    auto* label = new QLabel(title, bar);
    label->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    row->addWidget(label);
    row->addStretch(1);
    return bar;
}

QListWidget* browserTabsList(WexaBrowserTabs& browser, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setAccessibleName(QStringLiteral("Browser tabs"));
    auto fill = [&browser, list] {
        list->clear();
        for (const auto& tab : browser.tabs()) list->addItem(tab.title + QStringLiteral(" — ") + tab.address);
    };
    QObject::connect(&browser, &WexaBrowserTabs::tabsChanged, list, fill);
    fill();
    return list;
}

// The profile the clipboard rewrites use, with its key (empty when none is stored).
std::optional<std::pair<CollectionAIModelProfile, QString>> rewriteProfile() {
    const QList<CollectionAIModelProfile> profiles = AIModelProfileStore::load();
    QStringList ids;
    for (const auto& profile : profiles) ids << profile.id;
    const auto index =
        InlineAICommands::rewriteProfileIndex(ids, Defaults::shared(), CollectionAIModelProfile::starter().id);
    if (!index) return std::nullopt;
    const CollectionAIModelProfile& profile = profiles[*index];
    return std::make_pair(profile, KeyStore::load(profile.keyAccount).value_or(QString()));
}

RewriteModel rewriteModel() {
    return RewriteModel{
        .currentKey = [] {
            const auto chosen = rewriteProfile();
            return chosen ? chosen->second : QString();
        },
        .generate = [](const QString& prompt, int maxTokens, QObject* context,
                       std::function<void(Result<QString>)> done) {
            const auto chosen = rewriteProfile();
            if (!chosen || chosen->second.isEmpty()) {
                done(Failure{SharedAIClient::errorDomain, 1, QStringLiteral("No API key for the chosen model.")});
                return;
            }
            SharedAIClient::generate(chosen->first, chosen->second, prompt, {}, maxTokens, context, std::move(done));
        },
        .currentProfileName = [] {
            const auto chosen = rewriteProfile();
            return chosen ? chosen->first.name : QString();
        }};
}

}  // namespace

MainView::MainView(PlatformServices& platform, TriggerSession& session, NuboAppDelegate& delegate, QWidget* parent)
    : QWidget(parent),
      m_delegate(delegate),
      m_account(std::make_unique<WexaAccountStore>(Defaults::shared())),
      m_db(std::make_unique<DB>(Defaults::shared(), DB::defaultDataFolder())),
      m_state(new WindowState({Defaults::shared(), *platform.keyTap, *platform.keySender,
                               *platform.workspace, *platform.pasteboard, session},
                              this)) {
    setWindowTitle(QStringLiteral("Nubo"));
    setMinimumSize(minimumWidth, minimumHeight);

    m_browser = new WexaBrowserTabs(this);
    m_state->account = m_account.get();
    m_state->db = m_db.get();
    m_state->browser = m_browser;
    m_expansion = new ShortcutExpansion(*m_state, this);
    m_media = new DefaultMediaDownload(*m_state, this);
    m_expansion->setDefaultMediaDownloader([media = m_media](const Clip& clip, std::function<void()> done) {
        if (media) media->downloadDefaultMedia(clip, std::move(done));
        else if (done) done();
    });
    m_expansion->inlineCommands().setRewriteModel(rewriteModel());
    m_actions = new PickerActions(*m_state, *m_expansion, this);
    m_list = new ShortcutListModel(*m_db, this);
    m_list->setSection(m_state->section());
    m_selection = new ShortcutSelection(*m_db, this);
    m_editorHost = new ShortcutEditorHost(*m_state, this);
    m_editorHost->setDialogParent(this);
    m_sheets = new ShortcutSheetsHost(*m_db, *m_selection, this);
    m_sheets->setDialogParent(this);
    connect(m_sheets, &ShortcutSheetsHost::notice, m_state, &WindowState::setNotice);
    const auto setNotice = [state = m_state](const QString& text) { state->setNotice(text); };
    m_rowImport = new RowImport(*m_db, setNotice, this);
    m_csv = new CsvTransfer(*m_db, *m_rowImport, setNotice, this);
    m_backup = new ProfileBackup(*m_db, setNotice, this);
    m_navigation = new SidebarModel(*m_state, Defaults::shared(), this);
    m_desktopPalette = palette();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    m_registration = new WexaRegistrationView(*m_account, m_pages);
    m_pages->addWidget(m_registration);
    // A successful sign-in also changes the signed-in state, which activates the
    // profile; activating it a second time would abandon the first activation's
    // media copy before the shortcuts' paths were moved over.
    m_pages->addWidget(buildWorkspace());

    // The notice floats above the bottom edge rather than taking a row of its own.
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setAccessibleName(QStringLiteral("Notice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->hide();
    connect(m_state, &WindowState::noticeChanged, this, &MainView::showNotice);

    // The store's own reports (a data file set aside) reach the notice line.
    auto showStoreNotice = [this] {
        if (!m_db->notice().isEmpty()) m_state->setNotice(m_db->notice());
    };
    connect(m_db.get(), &DB::noticeChanged, this, showStoreNotice);
    showStoreNotice();

    connect(m_account.get(), &WexaAccountStore::isAuthenticatedChanged, this, &MainView::signedInChanged);
    connect(m_state, &WindowState::showPermissionSetupChanged, this, &MainView::showPermissionSheet);
    connect(m_state, &WindowState::sectionChanged, this, &MainView::showLayout);
    connect(m_navigation, &SidebarModel::sidebarHiddenChanged, this, &MainView::slideSidebar);
    connect(m_navigation, &SidebarModel::browserSidePanelVisibleChanged, this, &MainView::slideBrowserPanel);
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String("nuboTheme")) applyTheme();
    });
    applyTheme();
    connect(m_state, &WindowState::activateSelfRequested, this, &MainView::bringForward);
    connect(m_actions, &PickerActions::manageRequested, this, &MainView::bringForward);
    connect(m_actions, &PickerActions::bulkImportRequested, this, &MainView::openBulkImport);
    // The picker's edit, delete and quick-add actions open the editor sheets here.
    connect(m_actions, &PickerActions::editRequested, m_editorHost, &ShortcutEditorHost::editShortcut);
    connect(m_actions, &PickerActions::deleteRequested, m_editorHost, &ShortcutEditorHost::askToDelete);
    connect(m_actions, &PickerActions::newShortcutRequested, m_editorHost, &ShortcutEditorHost::newShortcut);
    connect(m_actions, &PickerActions::clipboardShortcutRequested, m_editorHost,
            &ShortcutEditorHost::addClipboardShortcutFromSystem);
    connect(m_state, &WindowState::sectionChanged, m_list, &ShortcutListModel::setSection);
    connect(m_selection, &ShortcutSelection::notice, m_state, &WindowState::setNotice);
    showGateOrWorkspace();
    wireNotifications();

    m_accessTimer = new QTimer(this);
    m_accessTimer->setInterval(accessRefreshMs);
    connect(m_accessTimer, &QTimer::timeout, m_state, &WindowState::refreshAccess);
    m_accessTimer->start();
}

MainView::~MainView() {
    // Everything that points at the stores goes before the stores do.
    delete m_media;
    delete m_picker;
    delete m_actions;
    delete m_editorHost;
    delete m_sheets;
    delete m_csv;
    delete m_backup;
    delete m_rowImport;
    delete m_expansion;
    delete m_workspaceRow;
    delete m_selection;
    delete m_list;
    delete m_state;
}

QWidget* MainView::buildWorkspace() {
    m_workspaceRow = new QWidget(m_pages);
    m_workspaceRow->setObjectName(QStringLiteral("workspaceRow"));
    auto* row = new QHBoxLayout(m_workspaceRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebar = new Sidebar(*m_navigation, m_workspaceRow);
    row->addWidget(m_sidebar);

    m_layouts = new QStackedWidget(m_workspaceRow);
    m_regular = new RegularWorkspace(
        *m_navigation, [this](const QString& section, QWidget* parent) { return pageFor(section, parent); },
        m_layouts);
    m_browserLayout = buildBrowserLayout();
    m_layouts->addWidget(m_regular);
    m_layouts->addWidget(m_browserLayout);
    row->addWidget(m_layouts, 1);

    m_panelDivider = new QFrame(m_workspaceRow);
    m_panelDivider->setFrameShape(QFrame::VLine);
    m_panelDivider->setFrameShadow(QFrame::Plain);
    row->addWidget(m_panelDivider);
    m_browserPanel = buildBrowserPanel();
    row->addWidget(m_browserPanel);

    m_panelDivider->hide();
    m_browserPanel->hide();
    showLayout();
    return m_workspaceRow;
}

QWidget* MainView::pageFor(const QString& section, QWidget* parent) {
    if (section == dashboardSection) return new DashboardStatsPage(*m_state, parent);
    if (section == apiSection) return new APIConfigurationView(parent);
    if (shortcutsPageSections().contains(section)) {
        auto* page = new ShortcutsPage(*m_list, *m_selection, &m_state->pasteboard(), parent);
        if (section == QLatin1String("Settings"))
            page->setSectionBody(section, new SettingsSection(*m_account,
                                                              {[this] { exportProfileBackup(); },
                                                               [this] { importProfileBackup(); }},
                                                              page));
        else if (section != myShortcutsSection)
            page->setSectionBody(section, new SectionPlaceholder(section, page));
        connect(page, &ShortcutsPage::newShortcutRequested, m_editorHost, &ShortcutEditorHost::newShortcut);
        connect(page, &ShortcutsPage::editRequested, m_editorHost, &ShortcutEditorHost::editShortcut);
        connect(page, &ShortcutsPage::deleteRequested, m_editorHost, &ShortcutEditorHost::askToDelete);
        // Import, export, sharing and the bulk sheets come with their own features;
        // until then their buttons say so rather than doing nothing.
        const auto notYet = [this](const QString& what) {
            return [this, what] { m_state->setNotice(what + QStringLiteral(" is not available yet.")); };
        };
        connect(page, &ShortcutsPage::importCSVRequested, this, &MainView::importCSV);
        connect(page, &ShortcutsPage::importSharedRequested, this, notYet(QStringLiteral("Importing shared shortcuts")));
        connect(page, &ShortcutsPage::exportCSVRequested, this, &MainView::exportCSV);
        connect(page, &ShortcutsPage::pasteManyRequested, this, &MainView::openBulkImport);
        connect(page, &ShortcutsPage::bulkMediaRequested, this, notYet(QStringLiteral("Bulk media")));
        connect(page, &ShortcutsPage::shareRequested, this, notYet(QStringLiteral("Sharing")));
        connect(page, &ShortcutsPage::shareSelectedRequested, this, notYet(QStringLiteral("Sharing")));
        connect(page, &ShortcutsPage::renameSelectedRequested, m_sheets, &ShortcutSheetsHost::openBulkRename);
        connect(page, &ShortcutsPage::moveSelectedRequested, m_sheets, &ShortcutSheetsHost::openMoveSelected);
        return page;
    }
    return new SectionPlaceholder(section, parent);
}

// The browser's own layout is not built yet: its tabs in a list under a bar
// that keeps the sidebar toggles within reach.
QWidget* MainView::buildBrowserLayout() {
    auto* page = new QWidget(m_layouts);
    page->setObjectName(QStringLiteral("browserLayout"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toggleBar(*m_navigation, browserSection, page));
    column->addWidget(browserTabsList(*m_browser, page), 1);
    return page;
}

QWidget* MainView::buildBrowserPanel() {
    auto* panel = new QWidget(m_workspaceRow);
    panel->setObjectName(QStringLiteral("browserSidePanel"));
    panel->setFixedWidth(browserPanelWidth);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(browserSection, panel);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    header->addWidget(title);
    header->addStretch(1);
    auto* hide = new QPushButton(QStringLiteral("Hide"), panel);
    hide->setAccessibleName(QStringLiteral("Hide browser panel"));
    connect(hide, &QPushButton::clicked, m_navigation, [this] { m_navigation->setBrowserSidePanelVisible(false); });
    header->addWidget(hide);
    column->addLayout(header);
    column->addWidget(browserTabsList(*m_browser, panel), 1);
    return panel;
}

void MainView::showLayout() {
    // Moving to or from "Browser" swaps the whole workspace; the sidebar stays.
    const bool browser = m_state->section() == browserSection;
    m_layouts->setCurrentWidget(browser ? m_browserLayout : m_regular);
    const bool panel = m_navigation->showsBrowserSidePanel();
    m_panelDivider->setVisible(panel);
    if (panel && m_browserPanel->isHidden()) {
        m_browserPanel->setFixedWidth(browserPanelWidth);
        m_browserPanel->show();
    } else if (!panel) {
        m_browserPanel->hide();
    }
}

void MainView::slideSidebar() {
    if (!m_navigation->sidebarHidden()) {
        m_sidebar->setFixedWidth(0);
        m_sidebar->show();
        const int width = m_navigation->sidebarCollapsed() ? SidebarModel::collapsedWidth : SidebarModel::expandedWidth;
        slideWidth(m_sidebar, width, Look::sidebarHideMs);
        return;
    }
    slideWidth(m_sidebar, 0, Look::sidebarHideMs, [this] {
        // A show that came in meanwhile replaced this slide and keeps the column.
        if (m_navigation->sidebarHidden()) m_sidebar->hide();
    });
}

void MainView::slideBrowserPanel() {
    if (!m_navigation->showsBrowserSidePanel()) {
        m_panelDivider->hide();
        if (m_browserPanel->isHidden()) return;
        slideWidth(m_browserPanel, 0, Look::panelSlideMs, [this] {
            if (!m_navigation->showsBrowserSidePanel()) m_browserPanel->hide();
        });
        return;
    }
    m_panelDivider->show();
    if (m_browserPanel->isHidden()) m_browserPanel->setFixedWidth(0);
    m_browserPanel->show();
    slideWidth(m_browserPanel, browserPanelWidth, Look::panelSlideMs);
}

void MainView::showNotice(const QString& text) {
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    placeNotice();
}

void MainView::placeNotice() {
    if (m_notice->isHidden()) return;
    m_notice->setMaximumWidth(std::max(120, width() - Look::noticeSideRoom));
    // The padding is part of the style, so the size is taken with it in place.
    const auto style = [this](int radius) {
        m_notice->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0,0,0,0.85); padding: %1px;"
                                               " border-radius: %2px; }")
                                    .arg(Look::noticeInset)
                                    .arg(radius));
    };
    style(0);
    m_notice->adjustSize();
    const int height = m_notice->height();
    style(height / 2);
    m_notice->move((width() - m_notice->width()) / 2, this->height() - Look::noticeBottom - height);
    m_notice->raise();
}

void MainView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeNotice();
}

void MainView::applyTheme() {
    QPalette chosen = paletteFor(appearanceForTheme(m_state->theme()), m_desktopPalette);
    // The whole window is tinted with the accent.
    chosen.setColor(QPalette::Highlight, Look::accent);
    chosen.setColor(QPalette::Link, Look::accent);
    setPalette(chosen);
    // The workspace's pale lavender would leave light text unreadable in a dark window.
    const bool dark = chosen.color(QPalette::Window).lightness() < 128;
    m_regular->setBackground(dark ? chosen.color(QPalette::Window) : Look::workspaceLight);
}

void MainView::showGateOrWorkspace() {
    QWidget* page = m_account->isAuthenticated() ? m_workspaceRow : static_cast<QWidget*>(m_registration);
    m_pages->setCurrentWidget(page);
    page->setFocus();
}

void MainView::captureRequested() {
    // Only a workspace on screen answers; the sign-in screen shows neither.
    if (!m_account->isAuthenticated()) return;
    m_state->session().closePicker();
    if (m_state->floatingPanel) m_state->floatingPanel->hide();
    captureScreen();
}

void MainView::captureScreen() { emit captureScreenRequested(); }

void MainView::wireNotifications() {
    m_actions->observeNotifications();
    auto& bus = NotificationCenter::shared();
    bus.observe(notifications::wexaCaptureRequested, this, [this](const Notification&) { captureRequested(); });
    bus.observe(notifications::wexaOpenAPIConfiguration, this, [this](const Notification& n) {
        const QString url = n.stringValue(QStringLiteral("url"));
        if (!n.has(QStringLiteral("url"), QMetaType::QString)) {
            m_state->setSection(apiSection);
            return;
        }
        m_browser->newTab(url);
        m_state->setSection(browserSection);
        bringForward();
    });
}

void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_appeared) return;
    m_appeared = true;
    m_pages->currentWidget()->setFocus();
    appear();
}

void MainView::appear() {
    m_picker = new NuboPickerPanel(Defaults::shared(), m_state->session(), this);
    m_picker->setBrandImage(wexaBrandImage().value_or(QImage()));
    m_picker->setRewriteModel(rewriteModel());
    m_state->floatingPanel = m_picker;
    m_state->refreshAccess();
    if (!m_account->isAuthenticated()) return;
    if (!m_state->slashReady()) m_state->setShowPermissionSetup(true);
    activateSignedInProfile();
    m_list->refreshVisibleClips();
}

void MainView::signedInChanged(bool signedIn) {
    showGateOrWorkspace();
    if (!signedIn) return;
    if (!m_state->slashReady()) m_state->setShowPermissionSetup(true);
    activateSignedInProfile();
}

void MainView::activateSignedInProfile() {
    m_db->activateProfile(m_account->currentUsername(), m_account->legacyEmailToMigrate());
}

void MainView::showPermissionSheet(bool show) {
    if (!show) {
        if (m_permissionSheet) m_permissionSheet->close();
        return;
    }
    if (m_permissionSheet) return;
    auto reveal = [] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()));
    };
    m_permissionSheet = new KeyboardPermissionSetupView(m_delegate, reveal, this);
    m_permissionSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_permissionSheet, &QDialog::finished, m_state, [this] { m_state->setShowPermissionSetup(false); });
    m_permissionSheet->open();
}

void MainView::bringForward() {
    show();
    raise();
    activateWindow();
}

void MainView::exportCSV() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV"),
                                                      QDir::home().filePath(ShortcutCsv::suggestedFileName),
                                                      QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty()) m_csv->exportCSV(path);
}

void MainView::importCSV() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import CSV"), QDir::homePath(),
                                                      QStringLiteral("CSV (*.csv);;Text (*.txt)"));
    if (!path.isEmpty()) m_csv->importFile(path);
}

void MainView::exportProfileBackup() {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export backup"),
        QDir::home().filePath(ProfileBackup::suggestedFileName(m_account->currentUsername())),
        QStringLiteral("Zip archive (*.zip)"));
    if (!path.isEmpty()) m_backup->exportProfileBackup(path);
}

void MainView::importProfileBackup() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import backup"), QDir::homePath(),
                                                      QStringLiteral("Zip archive (*.zip)"));
    if (!path.isEmpty()) m_backup->importProfileBackup(path);
}

// "Paste many": the typed rows survive the sheet, so a closed sheet loses nothing.
void MainView::openBulkImport() {
    auto* model = new BulkSheetModel(
        m_bulkText, m_db->collections(),
        [this](const QList<QStringList>& rows, bool download, const QStringList& collections,
               std::function<void()> done) {
            m_rowImport->importRowsAndDownload(rows, download, collections, std::move(done));
        });
    connect(model, &BulkSheetModel::changed, this, [this, model] { m_bulkText = model->text(); });
    auto* sheet = new BulkSheet(*model, this);
    model->setParent(sheet);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

}  // namespace nubo
