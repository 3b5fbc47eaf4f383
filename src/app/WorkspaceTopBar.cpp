#include "app/WorkspaceTopBar.h"

#include "app/BrandImage.h"
#include "app/SidebarModel.h"
#include "ui/FocusRing.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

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
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; border-radius: 6px; }"
                                         "QToolButton:hover { background: %1; }")
                              .arg(theme.css(Role::ChromeText, Look::hoverOpacity)) +
                          focusRingRule(QStringLiteral("QToolButton"), theme.color(Role::ChromeText)));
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

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // Both lines show whole or not at all (fitToWidth): a brand line cut short reads as a fault.
    const Theme theme = Theme::of(this);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("topBarTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold; font-size: 16px;").arg(theme.css(Role::ChromeText)));
    m_slogan = new QLabel(sloganText, this);
    m_slogan->setObjectName(QStringLiteral("topBarSlogan"));
    m_slogan->setTextFormat(Qt::PlainText);
    m_slogan->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600; font-size: 12px;").arg(theme.css(Role::Slogan)));
    titles->addWidget(m_title);
    titles->addWidget(m_slogan);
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

void WorkspaceTopBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The parts' widths follow the font and the style sheets.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitToWidth();
}

namespace {

// The width a box layout gives `widget` when there is room, shown or not.
int hintedWidth(const QWidget* widget) {
    // A part that has never been shown has not taken its style sheet's font yet.
    widget->ensurePolished();
    return widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize()).width();
}

}  // namespace

// A narrow bar (an open browser panel in a small window) gives way in steps,
// each part whole or not shown, never cut: first the hint goes, then the brand
// image, then the browser button keeps only its symbol (its words in the
// tooltip), then the slogan, and last the title. The toggles, the section's
// name and the button's symbol always stay.
void WorkspaceTopBar::fitToWidth() {
    // Worked out from the bar's width and the parts' own widths, never from
    // where the layout put them: showing or hiding one resizes the bar's parts
    // and the page below, which would ask again.
    const QString words = m_model.browserPanelButtonTitle();
    const QFontMetrics metrics = m_browserButton->fontMetrics();
    const QString shownWords = m_browserButton->text();
    const int wordsWidth = metrics.horizontalAdvance(words) + Look::buttonTextGap;
    const int symbolButton = hintedWidth(m_browserButton) -
                             (shownWords.isEmpty() ? 0 : metrics.horizontalAdvance(shownWords) + Look::buttonTextGap);
    const QMargins margins = layout()->contentsMargins();
    const int title = hintedWidth(m_title);
    const int slogan = hintedWidth(m_slogan);

    // Each step keeps the ones before it; the first that does not fit ends them.
    int needed = margins.left() + margins.right() + hintedWidth(m_collapseToggle) + hintedWidth(m_visibilityToggle) +
                 hintedWidth(m_sectionLabel) + symbolButton + 3 * Look::spacing;
    const auto fits = [&](int more) {
        if (needed + more > width()) return false;
        needed += more;
        return true;
    };
    const bool showTitle = fits(Look::spacing + title);
    const bool showSlogan = showTitle && fits(std::max(0, slogan - title));
    const bool showWords = showSlogan && fits(wordsWidth);
    const bool showLogo = showWords && m_logo && fits(Look::spacing + hintedWidth(m_logo));
    const bool showHint = (m_logo ? showLogo : showWords) && fits(Look::spacing + hintedWidth(m_hint));

    if (m_browserButton->text() != (showWords ? words : QString())) m_browserButton->setText(showWords ? words : QString());
    m_browserButton->setToolTip(showWords ? QString() : words);
    const auto show = [](QWidget* part, bool shown) {
        if (part && part->isHidden() == shown) part->setVisible(shown);
    };
    show(m_title, showTitle);
    show(m_slogan, showSlogan);
    show(m_logo, showLogo);
    show(m_hint, showHint);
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
