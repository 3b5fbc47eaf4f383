#include "app/MainView.h"

#include "app/WexaRegistrationView.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "core/WexaAccountStore.h"
#include "platform/PlatformServices.h"
#include "trigger/WindowState.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace nubo {

MainView::MainView(PlatformServices& platform, QWidget* parent)
    : QWidget(parent),
      m_account(std::make_unique<WexaAccountStore>(Defaults::shared())),
      m_db(std::make_unique<DB>(Defaults::shared(), DB::defaultDataFolder())),
      m_state(new WindowState({Defaults::shared(), *platform.keyTap, *platform.keySender,
                               *platform.workspace, *platform.pasteboard},
                              this)) {
    setWindowTitle(QStringLiteral("Nubo"));
    setMinimumSize(minimumWidth, minimumHeight);
    m_state->account = m_account.get();
    m_state->db = m_db.get();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    m_registration = new WexaRegistrationView(*m_account, m_pages);
    m_pages->addWidget(m_registration);
    connect(m_registration, &WexaRegistrationView::succeeded, this, &MainView::activateSignedInProfile);

    m_workspace = new QWidget(m_pages);
    auto* workspaceLayout = new QVBoxLayout(m_workspace);
    auto* title = new QLabel(QStringLiteral("Nubo"), m_workspace);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 600;"));
    workspaceLayout->addWidget(title);
    m_pages->addWidget(m_workspace);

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
    showGateOrWorkspace();
    wireNotifications();

    m_accessTimer = new QTimer(this);
    m_accessTimer->setInterval(accessRefreshMs);
    connect(m_accessTimer, &QTimer::timeout, m_state, &WindowState::refreshAccess);
    m_accessTimer->start();
}

MainView::~MainView() = default;

void MainView::showGateOrWorkspace() {
    QWidget* page = m_account->isAuthenticated() ? m_workspace : static_cast<QWidget*>(m_registration);
    m_pages->setCurrentWidget(page);
    page->setFocus();
}

void MainView::wireNotifications() {
    auto& bus = NotificationCenter::shared();
    bus.observe(notifications::wexaTapFailed, this, [this](const Notification&) {
        m_state->setShowPermissionSetup(true);
        m_state->setNotice(QStringLiteral("Wexa needs keyboard access to open the shortcut picker."));
    });
}

void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_appeared) return;
    m_appeared = true;
    m_pages->currentWidget()->setFocus();
    appear();
}

void MainView::activateSignedInProfile() {
    m_db->activateProfile(m_account->currentUsername(), m_account->legacyEmailToMigrate());
}

void MainView::appear() {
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

}  // namespace nubo
