#include "browser/page/BrowserWorkspace.h"

#include "browser/WexaBrowserTabs.h"
#include "browser/page/BrowserPrivateGate.h"
#include "browser/web/BrowserProfiles.h"
#include "browser/web/WexaWebView.h"
#include "ui/EmptyStateView.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int spacing = 7;
    static constexpr int padding = 8;
    static constexpr int tabRowHeight = 34;
    static constexpr int tabWidth = 190;
    static constexpr int compactTabWidth = 120;
};

}  // namespace

BrowserWorkspace::BrowserWorkspace(WexaBrowserTabs& state, BrowserProfiles& profiles, bool compact, QWidget* parent)
    : QWidget(parent), m_state(state), m_profiles(profiles), m_compact(compact) {
    setObjectName(QStringLiteral("browserWorkspace"));
    const Theme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::padding, Look::padding, Look::padding, Look::padding);
    column->setSpacing(Look::spacing);

    m_controls = new QWidget(this);
    auto* row = new QHBoxLayout(m_controls);
    row->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QListWidget(m_controls);
    m_tabs->setAccessibleName(QStringLiteral("Browser tabs"));
    m_tabs->setFlow(QListView::LeftToRight);
    m_tabs->setWrapping(false);
    m_tabs->setFixedHeight(Look::tabRowHeight);
    m_tabs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabs->setUniformItemSizes(true);
    m_tabs->setGridSize(QSize(compact ? Look::compactTabWidth : Look::tabWidth, Look::tabRowHeight - 6));
    connect(m_tabs, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_state.select(item->data(Qt::UserRole).toString()); });
    row->addWidget(m_tabs, 1);
    auto* add = new QPushButton(symbolIcon(QStringLiteral("plus"), theme.color(Theme::Role::Text)), QString(), m_controls);
    add->setAccessibleName(QStringLiteral("New tab"));
    add->setToolTip(QStringLiteral("New tab"));
    connect(add, &QPushButton::clicked, this, [this] { m_state.newTab(); });
    row->addWidget(add);
    m_incognito = new QPushButton(m_controls);
    connect(m_incognito, &QPushButton::clicked, this, [this] { m_state.toggleIncognito(); });
    row->addWidget(m_incognito);
    m_private = new QPushButton(m_controls);
    connect(m_private, &QPushButton::clicked, this, &BrowserWorkspace::privateButtonPressed);
    row->addWidget(m_private);
    column->addWidget(m_controls);

    const auto statusLabel = [this, &theme](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px; padding: 8px;")
                                 .arg(theme.css(Theme::Role::Selection, 0.08)));
        label->hide();
        return label;
    };
    m_message = statusLabel("browserMessage");
    m_download = statusLabel("downloadStatus");
    column->addWidget(m_message);
    column->addWidget(m_download);

    m_webArea = new QStackedWidget(this);
    m_placeholder = new EmptyStateView(QStringLiteral("globe"), m_webArea);
    m_placeholder->setTexts(QStringLiteral("Open a tab to browse"), QString());
    m_webArea->addWidget(m_placeholder);
    m_startPage = new QWidget(m_webArea);
    m_startPage->setObjectName(QStringLiteral("browserStartPage"));
    auto* start = new QVBoxLayout(m_startPage);
    auto* heading = new QLabel(QStringLiteral("Favorites"), m_startPage);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    heading->setFont(bold);
    start->addWidget(heading);
    m_favorites = new QListWidget(m_startPage);
    m_favorites->setAccessibleName(QStringLiteral("Favorite links"));
    connect(m_favorites, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { m_state.open(item->data(Qt::UserRole).toString()); });
    start->addWidget(m_favorites, 1);
    m_webArea->addWidget(m_startPage);
    column->addWidget(m_webArea, 1);

    connect(&m_state, &WexaBrowserTabs::workspaceChanged, this, [this] {
        syncTabs();
        syncWebArea();
    });
    connect(&m_state, &WexaBrowserTabs::modeChanged, this, [this] {
        syncTabs();
        syncWebArea();
    });
    connect(&m_state, &WexaBrowserTabs::webViewsCleared, this, [this] { dropViews(true); });
    connect(&m_state, &WexaBrowserTabs::zoomChanged, this, &BrowserWorkspace::syncWebArea);
    connect(&m_state, &WexaBrowserTabs::statusChanged, this, &BrowserWorkspace::syncStatus);
    syncTabs();
    syncWebArea();
    syncStatus();
}

BrowserWorkspace::~BrowserWorkspace() { dropViews(true); }

void BrowserWorkspace::setShowControls(bool show) { m_controls->setVisible(show); }

QString BrowserWorkspace::viewIdentity(const QString& tabID) const {
    const char* mode = m_state.isIncognito() ? "-incognito" : m_state.isPrivateMode() ? "-private" : "-normal";
    return tabID + QLatin1String(mode);
}

WexaWebView* BrowserWorkspace::shownWebView() const { return qobject_cast<WexaWebView*>(m_webArea->currentWidget()); }

void BrowserWorkspace::syncTabs() {
    m_tabs->clear();
    for (const auto& tab : m_state.tabs()) {
        auto* item = new QListWidgetItem(tab.title, m_tabs);
        item->setData(Qt::UserRole, tab.id);
        item->setSizeHint(m_tabs->gridSize() - QSize(4, 0));
        item->setToolTip(tab.url);
        if (tab.id == m_state.selectedID()) item->setSelected(true);
    }
    m_incognito->setText(m_state.isIncognito() ? QStringLiteral("Leave incognito") : QStringLiteral("Incognito"));
    m_incognito->setEnabled(!m_state.isPrivateMode());
    m_private->setText(m_state.isPrivateMode() ? QStringLiteral("Lock private") : QStringLiteral("Private"));

    m_favorites->clear();
    for (const auto& site : m_state.saved()) {
        if (site.collection != u"Favorites" || site.id == WexaBrowserTabs::homeTabID) continue;
        auto* item = new QListWidgetItem(site.title, m_favorites);
        item->setData(Qt::UserRole, site.url);
        item->setToolTip(site.url);
    }
}

void BrowserWorkspace::dropViews(bool all) {
    for (auto it = m_views.begin(); it != m_views.end();) {
        const QString id = (*it)->tabID();
        const bool tabExists =
            std::any_of(m_state.tabs().cbegin(), m_state.tabs().cend(), [&](const auto& tab) { return tab.id == id; });
        if (all || !tabExists || it.key() != viewIdentity(id)) {
            m_webArea->removeWidget(*it);
            delete *it;
            it = m_views.erase(it);
        } else {
            ++it;
        }
    }
}

void BrowserWorkspace::syncWebArea() {
    dropViews(false);
    const auto tab = m_state.current();
    if (!tab) {
        m_webArea->setCurrentWidget(m_placeholder);
        return;
    }
    if (tab->url == WexaBrowserTabs::homeURL) {
        m_webArea->setCurrentWidget(m_startPage);
        return;
    }
    const QString identity = viewIdentity(tab->id);
    WexaWebView* view = m_views.value(identity);
    if (!view && !isVisible()) return;
    if (!view) {
        view = new WexaWebView(m_state, m_profiles, *tab, m_webArea);
        m_views.insert(identity, view);
        m_webArea->addWidget(view);
    } else {
        view->refresh(*tab);
    }
    m_webArea->setCurrentWidget(view);
}

void BrowserWorkspace::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncWebArea();
}

void BrowserWorkspace::syncStatus() {
    m_message->setText(m_state.browserMessage().value_or(QString()));
    m_message->setVisible(m_state.browserMessage().has_value());
    m_download->setText(m_state.downloadStatus().value_or(QString()));
    m_download->setVisible(m_state.downloadStatus().has_value());
}

void BrowserWorkspace::privateButtonPressed() {
    if (m_state.isPrivateMode()) {
        m_state.lockPrivateMode();
        return;
    }
    // A keyring that cannot be read shows the set-up form; the store refuses it.
    BrowserPrivateGate gate(m_state.hasPrivatePasscode().value_or(false),
                            [this](const QString& pin, const std::optional<QString>& confirmation,
                                   std::function<void(BrowserPrivateVault::Opened)> done) {
                                m_state.unlockPrivateModeInBackground(pin, confirmation, this, std::move(done));
                            },
                            this);
    gate.exec();
}

}  // namespace nubo
