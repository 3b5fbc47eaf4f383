#include "app/WorkspaceTopBar.h"

#include "app/BrandImage.h"
#include "app/SidebarModel.h"
#include "ui/SymbolIcons.h"
#include "ui/ElidedLabel.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int spacing = 13;
    static constexpr int horizontalPadding = 18;
    static constexpr int verticalPadding = 9;
    static constexpr int toggleSize = 30;
    static constexpr int toggleSymbol = 20;
    static constexpr QSize brandImage{76, 50};
    static constexpr double hoverOpacity = 0.15;
    static constexpr double sectionOpacity = 0.95;
    static constexpr double hintOpacity = 0.8;
    // What the brand's two lines keep before the image and the button's words
    // give way; the hint goes before they shorten at all.
    static constexpr int titlesRoom = 150;
    // What a push button adds for words beside its symbol.
    static constexpr int buttonTextGap = 4;
};

using Role = Theme::Role;

const QString title = QStringLiteral("Your Personal AI Nubo ✨");
const QString sloganText = QStringLiteral("Type less, say more: your shortcuts everywhere.");
const QString hint = QStringLiteral("Type / or \\ to search · \\chrome.app opens Chrome");

}  // namespace

QToolButton* makeSidebarToggle(SidebarModel& model, bool collapseToggle, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(collapseToggle ? QStringLiteral("sidebarToggle") : QStringLiteral("sidebarVisibilityToggle"));
    button->setAutoRaise(true);
    button->setFixedSize(Look::toggleSize, Look::toggleSize);
    button->setIconSize(QSize(Look::toggleSymbol, Look::toggleSymbol));
    const Theme theme = Theme::of(parent);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                         "QToolButton:hover { background: %1; border-radius: 6px; }")
                              .arg(theme.css(Role::ChromeText, Look::hoverOpacity)));
    auto refresh = [&model, button, collapseToggle, chromeText = theme.color(Role::ChromeText)] {
        const QString symbol = collapseToggle ? model.collapseSymbol() : model.visibilitySymbol();
        const QString tip = collapseToggle ? model.collapseToolTip() : model.visibilityToolTip();
        button->setIcon(symbolIcon(symbol, chromeText, Look::toggleSymbol));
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
        m_logo = new QLabel(this);
        m_logo->setObjectName(QStringLiteral("topBarBrandImage"));
        m_logo->setAccessibleName(QStringLiteral("Nubo"));
        m_logo->setPixmap(QPixmap::fromImage(*image).scaled(Look::brandImage, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        row->addWidget(m_logo);
    }

    auto* titles = m_titles = new QVBoxLayout;
    titles->setSpacing(2);
    // Both lines give way first when the bar is narrow: shortened with "…", whole in a tooltip.
    const Theme theme = Theme::of(this);
    auto* titleLabel = new ElidedLabel(title, this);
    titleLabel->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold; font-size: 16px;").arg(theme.css(Role::ChromeText)));
    auto* sloganLabel = new ElidedLabel(sloganText, this);
    sloganLabel->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600; font-size: 12px;").arg(theme.css(Role::Slogan)));
    titles->addWidget(titleLabel);
    titles->addWidget(sloganLabel);
    row->addLayout(titles, 1);

    m_sectionLabel = new QLabel(this);
    m_sectionLabel->setObjectName(QStringLiteral("topBarSection"));
    m_sectionLabel->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(theme.css(Role::ChromeText, Look::sectionOpacity)));
    m_sectionLabel->setTextFormat(Qt::PlainText);
    row->addWidget(m_sectionLabel);

    m_browserButton = new QPushButton(this);
    m_browserButton->setObjectName(QStringLiteral("browserPanelButton"));
    m_browserButton->setIcon(symbolIcon(QStringLiteral("sidebar.right"), theme.color(Role::ChromeText), 16));
    m_browserButton->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 6px; padding: 4px 10px; }"
            "QPushButton:hover { background: %4; }")
            .arg(theme.css(Role::ChromeText), theme.css(Role::ChromeText, 0.14), theme.css(Role::ChromeText, 0.45),
                 theme.css(Role::ChromeText, 0.24)));
    connect(m_browserButton, &QPushButton::clicked, &m_model, &SidebarModel::toggleBrowserSidePanel);
    row->addWidget(m_browserButton);

    m_hint = new QLabel(hint, this);
    m_hint->setObjectName(QStringLiteral("topBarHint"));
    m_hint->setStyleSheet(
        QStringLiteral("color: %1; font-size: 11px;").arg(theme.css(Role::ChromeText, Look::hintOpacity)));
    row->addWidget(m_hint);

    connect(&m_model, &SidebarModel::browserSidePanelVisibleChanged, this, &WorkspaceTopBar::refresh);
    connect(&m_model, &SidebarModel::sectionChanged, this, &WorkspaceTopBar::refresh);
    refresh();
}

void WorkspaceTopBar::refresh() {
    m_sectionLabel->setText(m_model.section());
    m_browserButton->setAccessibleName(m_model.browserPanelButtonTitle());
    fitToWidth();
}

void WorkspaceTopBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWidth();
}

// A narrow bar (an open browser panel in a small window) gives way in steps
// rather than clipping: first the hint goes, before the brand's two lines
// shorten; then the brand image, then the browser button keeps only its symbol
// (its words in the tooltip); the brand's lines shorten with "…" in what is
// left. The section's name stays whole.
void WorkspaceTopBar::fitToWidth() {
    // Worked out from the parts' sizes rather than by showing and hiding them
    // to try: each change resizes the page below, which would ask again.
    const QString title = m_model.browserPanelButtonTitle();
    const QFontMetrics metrics = m_browserButton->fontMetrics();
    const int wordsWidth = metrics.horizontalAdvance(title) + Look::buttonTextGap;
    const QString shownWords = m_browserButton->text();
    const int hintWidth = m_hint->sizeHint().width() + Look::spacing;
    const int logoWidth = m_logo ? m_logo->sizeHint().width() + Look::spacing : 0;
    const int titles = m_titles->sizeHint().width();
    // The bar without the hint, the image and the button's words, its titles at the room they keep.
    const int bare = layout()->sizeHint().width() - titles + std::min(titles, Look::titlesRoom) -
                     (m_hint->isHidden() ? 0 : hintWidth) - (m_logo && !m_logo->isHidden() ? logoWidth : 0) -
                     (shownWords.isEmpty() ? 0 : metrics.horizontalAdvance(shownWords) + Look::buttonTextGap);
    const bool words = width() >= bare + wordsWidth;
    const bool logo = words && width() >= bare + wordsWidth + logoWidth;
    const bool hint = logo && width() >= bare + wordsWidth + logoWidth + hintWidth + titles - std::min(titles, Look::titlesRoom);
    if (m_browserButton->text() != (words ? title : QString())) m_browserButton->setText(words ? title : QString());
    m_browserButton->setToolTip(words ? QString() : title);
    if (m_logo && m_logo->isHidden() == logo) m_logo->setVisible(logo);
    if (m_hint->isHidden() == hint) m_hint->setVisible(hint);
}

void WorkspaceTopBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    const Theme theme = Theme::of(this);
    gradient.setColorAt(0.0, theme.color(Role::HeaderStart));
    gradient.setColorAt(0.5, theme.color(Role::HeaderMiddle));
    gradient.setColorAt(1.0, theme.color(Role::HeaderEnd));
    painter.fillRect(rect(), gradient);
}

}  // namespace nubo
