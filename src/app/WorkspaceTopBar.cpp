#include "app/WorkspaceTopBar.h"

#include "app/BrandImage.h"
#include "app/SidebarModel.h"
#include "picker/SymbolIcons.h"
#include "trigger/WindowState.h"
#include "ui/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

QColor rgb(double r, double g, double b, double a = 1.0) { return QColor::fromRgbF(r, g, b, a); }

struct Look {
    static constexpr int spacing = 13;
    static constexpr int horizontalPadding = 18;
    static constexpr int verticalPadding = 9;
    static constexpr int toggleSize = 30;
    static constexpr int toggleSymbol = 20;
    static constexpr QSize brandImage{76, 50};
    static inline const QColor gradientStart = rgb(0.15, 0.04, 0.35);
    static inline const QColor gradientMiddle = rgb(0.38, 0.08, 0.70);
    static inline const QColor gradientEnd = rgb(0.60, 0.12, 0.87);
    static inline const QColor slogan = rgb(1.0, 0.8, 0.38);
};

const QString title = QStringLiteral("Your Personal AI Zindle ✨");
const QString sloganText = QStringLiteral("Type less, say more: your shortcuts everywhere.");
const QString hint = QStringLiteral("Type / or \\ to search · \\chrome.app opens Chrome");

}  // namespace

QToolButton* makeSidebarToggle(SidebarModel& model, bool collapseToggle, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(collapseToggle ? QStringLiteral("sidebarToggle") : QStringLiteral("sidebarVisibilityToggle"));
    button->setAutoRaise(true);
    button->setFixedSize(Look::toggleSize, Look::toggleSize);
    button->setIconSize(QSize(Look::toggleSymbol, Look::toggleSymbol));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                         "QToolButton:hover { background: rgba(255,255,255,0.15); border-radius: 6px; }"));
    auto refresh = [&model, button, collapseToggle] {
        const QString symbol = collapseToggle ? model.collapseSymbol() : model.visibilitySymbol();
        const QString tip = collapseToggle ? model.collapseToolTip() : model.visibilityToolTip();
        button->setIcon(symbolIcon(symbol, Qt::white, Look::toggleSymbol));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
    };
    if (collapseToggle) {
        QObject::connect(button, &QToolButton::clicked, &model, &SidebarModel::toggleSidebarCollapsed);
        QObject::connect(&model, &SidebarModel::sidebarCollapsedChanged, button, refresh);
    } else {
        QObject::connect(button, &QToolButton::clicked, &model, &SidebarModel::toggleSidebarHidden);
        QObject::connect(&model, &SidebarModel::sidebarHiddenChanged, button, refresh);
    }
    refresh();
    return button;
}

WorkspaceTopBar::WorkspaceTopBar(SidebarModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("workspaceTopBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Look::horizontalPadding, Look::verticalPadding, Look::horizontalPadding, Look::verticalPadding);
    row->setSpacing(Look::spacing);

    m_collapseToggle = makeSidebarToggle(model, true, this);
    m_visibilityToggle = makeSidebarToggle(model, false, this);
    row->addWidget(m_collapseToggle);
    row->addWidget(m_visibilityToggle);

    if (const auto image = wexaBrandImage()) {
        auto* logo = new QLabel(this);
        logo->setObjectName(QStringLiteral("topBarBrandImage"));
        logo->setAccessibleName(QStringLiteral("Wexa"));
        logo->setPixmap(QPixmap::fromImage(*image).scaled(Look::brandImage, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        row->addWidget(logo);
    }

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // Both lines give way first when the bar is narrow: shortened with "…", whole in a tooltip.
    auto* titleLabel = new ElidedLabel(title, this);
    titleLabel->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 16px;"));
    auto* sloganLabel = new ElidedLabel(sloganText, this);
    sloganLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; font-size: 12px;").arg(Look::slogan.name()));
    titles->addWidget(titleLabel);
    titles->addWidget(sloganLabel);
    row->addLayout(titles, 1);

    m_sectionLabel = new QLabel(this);
    m_sectionLabel->setObjectName(QStringLiteral("topBarSection"));
    m_sectionLabel->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.95); font-weight: bold;"));
    m_sectionLabel->setTextFormat(Qt::PlainText);
    row->addWidget(m_sectionLabel);

    m_browserButton = new QPushButton(this);
    m_browserButton->setObjectName(QStringLiteral("browserPanelButton"));
    m_browserButton->setIcon(symbolIcon(QStringLiteral("sidebar.right"), Qt::white, 16));
    m_browserButton->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(255,255,255,0.14); border: 1px solid rgba(255,255,255,0.45);"
        " border-radius: 6px; padding: 4px 10px; }"
        "QPushButton:hover { background: rgba(255,255,255,0.24); }"));
    connect(m_browserButton, &QPushButton::clicked, &m_model, &SidebarModel::toggleBrowserSidePanel);
    row->addWidget(m_browserButton);

    m_hint = new QLabel(hint, this);
    m_hint->setObjectName(QStringLiteral("topBarHint"));
    m_hint->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.8); font-size: 11px;"));
    row->addWidget(m_hint);

    connect(&m_model, &SidebarModel::browserSidePanelVisibleChanged, this, &WorkspaceTopBar::refresh);
    connect(&m_model.window(), &WindowState::sectionChanged, this, &WorkspaceTopBar::refresh);
    refresh();
}

void WorkspaceTopBar::refresh() {
    m_sectionLabel->setText(m_model.section());
    m_browserButton->setText(m_model.browserPanelButtonTitle());
    m_browserButton->setAccessibleName(m_model.browserPanelButtonTitle());
}

void WorkspaceTopBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The hint gives way first when the bar is narrow (an open browser panel),
    // rather than clipping the title and itself.
    int needed = layout()->sizeHint().width();
    if (m_hint->isHidden()) needed += m_hint->sizeHint().width() + Look::spacing;
    m_hint->setVisible(width() >= needed);
}

void WorkspaceTopBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0.0, Look::gradientStart);
    gradient.setColorAt(0.5, Look::gradientMiddle);
    gradient.setColorAt(1.0, Look::gradientEnd);
    painter.fillRect(rect(), gradient);
}

}  // namespace nubo
