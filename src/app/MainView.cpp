#include "app/MainView.h"

#include "ai/AIModelProfileStore.h"
#include "ai/APIConfigurationView.h"
#include "ai/SharedAIClient.h"
#include "app/BrandImage.h"
#include "app/WexaRegistrationView.h"
#include "core/DB.h"
#include "core/KeyStore.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "core/WexaAccountStore.h"
#include "picker/KeyboardPermissionSetupView.h"
#include "picker/NuboPickerPanel.h"
#include "platform/PlatformServices.h"
#include "trigger/DefaultMediaDownload.h"
#include "trigger/InlineAICommands.h"
#include "trigger/NuboAppDelegate.h"
#include "trigger/PickerActions.h"
#include "trigger/ShortcutExpansion.h"
#include "trigger/WexaBrowserTabs.h"
#include "trigger/WindowState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace nubo {

namespace {

const QString dashboardSection = QStringLiteral("Dashboard");
const QString apiSection = QStringLiteral("API configuration");
const QString browserSection = QStringLiteral("Browser");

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
        }};
}

}  // namespace

MainView::MainView(PlatformServices& platform, QWidget* parent)
    : QWidget(parent),
      m_account(std::make_unique<WexaAccountStore>(Defaults::shared())),
      m_db(std::make_unique<DB>(Defaults::shared(), DB::defaultDataFolder())),
      m_state(new WindowState({Defaults::shared(), *platform.keyTap, *platform.keySender,
                               *platform.workspace, *platform.pasteboard},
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

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setAccessibleName(QStringLiteral("Notice"));
    m_notice->setContentsMargins(12, 6, 12, 6);
    m_notice->setWordWrap(true);
    m_notice->hide();
    layout->addWidget(m_notice);
    connect(m_state, &WindowState::noticeChanged, this, [this](const QString& text) {
        m_notice->setText(text);
        m_notice->setVisible(!text.isEmpty());
    });

    // The store's own reports (a data file set aside) reach the notice line.
    auto showStoreNotice = [this] {
        if (!m_db->notice().isEmpty()) m_state->setNotice(m_db->notice());
    };
    connect(m_db.get(), &DB::noticeChanged, this, showStoreNotice);
    showStoreNotice();

    connect(m_account.get(), &WexaAccountStore::isAuthenticatedChanged, this, &MainView::signedInChanged);
    connect(m_state, &WindowState::showPermissionSetupChanged, this, &MainView::showPermissionSheet);
    connect(m_state, &WindowState::sectionChanged, this, &MainView::showSection);
    connect(m_state, &WindowState::activateSelfRequested, this, &MainView::bringForward);
    connect(m_actions, &PickerActions::manageRequested, this, &MainView::bringForward);
    connect(m_actions, &PickerActions::editRequested, this, &MainView::bringForward);
    connect(m_actions, &PickerActions::deleteRequested, this, &MainView::bringForward);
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
    delete m_expansion;
    delete m_sections;
    delete m_state;
}

QWidget* MainView::buildWorkspace() {
    m_sections = new QStackedWidget(m_pages);

    auto* dashboard = new QWidget(m_sections);
    auto* dashboardLayout = new QVBoxLayout(dashboard);
    auto* title = new QLabel(QStringLiteral("Nubo"), dashboard);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 600;"));
    dashboardLayout->addWidget(title);

    auto* browser = new QListWidget(m_sections);
    browser->setAccessibleName(QStringLiteral("Browser tabs"));
    connect(m_browser, &WexaBrowserTabs::tabsChanged, browser, [this, browser] {
        browser->clear();
        for (const auto& tab : m_browser->tabs()) browser->addItem(tab.title + QStringLiteral(" — ") + tab.address);
    });

    m_sectionPages = {{dashboardSection, dashboard},
                      {apiSection, new APIConfigurationView(m_sections)},
                      {browserSection, browser}};
    for (QWidget* page : std::as_const(m_sectionPages)) m_sections->addWidget(page);
    showSection(m_state->section());
    return m_sections;
}

void MainView::showSection(const QString& section) {
    m_sections->setCurrentWidget(m_sectionPages.value(section, m_sectionPages.value(dashboardSection)));
}

void MainView::showGateOrWorkspace() {
    QWidget* page = m_account->isAuthenticated() ? static_cast<QWidget*>(m_sections) : m_registration;
    m_pages->setCurrentWidget(page);
    page->setFocus();
}

void MainView::wireNotifications() {
    m_actions->observeNotifications();
    auto& bus = NotificationCenter::shared();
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
    m_picker = new NuboPickerPanel(Defaults::shared(), this);
    m_picker->setBrandImage(wexaBrandImage().value_or(QImage()));
    m_picker->setRewriteModel(rewriteModel());
    m_state->floatingPanel = m_picker;
    m_state->refreshAccess();
    if (!m_account->isAuthenticated()) return;
    if (!m_state->slashReady()) m_state->setShowPermissionSetup(true);
    activateSignedInProfile();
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
    m_permissionSheet = new KeyboardPermissionSetupView(m_state->keyTap(), reveal, this);
    m_permissionSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_permissionSheet, &QDialog::finished, m_state, [this] { m_state->setShowPermissionSetup(false); });
    m_permissionSheet->open();
}

void MainView::bringForward() {
    show();
    raise();
    activateWindow();
}

}  // namespace nubo
