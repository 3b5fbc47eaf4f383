/*
 * Draws the navigation column: a brand header, one button for each section in a scrolling list,
 * and a footer, all over a diagonal gradient. The constructor builds the widgets once, and refresh
 * then sets everything that depends on state: width, visibility, row text, icons and styles. A
 * click only tells the model which section was chosen; the model's signals lead back to refresh,
 * which marks the current row. Whether the column is collapsed comes from the model's setting or
 * from m_narrowed, joined in shownCollapsed.
 */
#include "app/Sidebar.h"

#include "app/BrandImage.h"
#include "app/SidebarModel.h"
#include "ui/FocusRing.h"
#include "ui/Mnemonics.h"
#include "ui/SlideAnimation.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nubo {

namespace {

constexpr int collapseMs = 180;

struct Look {
    static constexpr int spacing = 6;
    static constexpr int rowSpacing = 2;
    static constexpr int padding = 18;
    static constexpr int verticalPadding = 14;
    static constexpr int headerSpacing = 10;
    static constexpr int headerBottom = 8;
    static constexpr int footerGap = 8;
    // Ten points beside the label as designed, much less above and below: all
    // fifteen rows, the brand and the footer share a 660-pixel window.
    static constexpr int rowPadding = 10;
    static constexpr int rowVerticalPadding = 3;
    static constexpr int rowRadius = 9;
    static constexpr int symbolSize = 18;
    static constexpr QSize brandImage{102, 69};
    static constexpr int badgeSize = 42;
    static constexpr int badgeRadius = 13;
    static constexpr double rowTextOpacity = 0.88;
    static constexpr double captionOpacity = 0.72;
    static constexpr double workspaceLabelOpacity = 0.68;
    static constexpr double hoverOpacity = 0.08;
    static constexpr double scrollHandleOpacity = 0.28;
};

using Role = Theme::Role;

// The text colour is written first and the caller's style after it. In a style sheet the later
// declaration of equal weight wins, so a style with its own colour, such as the footer's caption,
// overrides the default.
QLabel* whiteLabel(const QString& text, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; ").arg(Theme::of(parent).css(Role::ChromeText)) + style);
    return label;
}

}  // namespace

Sidebar::Sidebar(SidebarModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("sidebar"));
    setAccessibleName(QStringLiteral("Sections"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::padding, Look::verticalPadding, Look::padding, Look::verticalPadding);
    column->setSpacing(Look::spacing);
    // Creates the badge, the product lines and, if there is a picture, the brand image. refresh
    // uses them, so the header must exist before the first call to it.
    column->addWidget(buildHeader());

    m_workspaceLabel = whiteLabel(QStringLiteral("WORKSPACE"), QStringLiteral("font-weight: bold; font-size: 11px;"), this);
    const Theme theme = Theme::of(this);
    // Appended after the full-strength colour that whiteLabel set, so the fainter one at 0.68
    // opacity takes effect.
    m_workspaceLabel->setStyleSheet(
        m_workspaceLabel->styleSheet() +
        QStringLiteral("color: %1;").arg(theme.css(Role::ChromeText, Look::workspaceLabelOpacity)));
    column->addWidget(m_workspaceLabel);

    // The rows scroll when the window is too short for all of them, so the brand
    // block and the footer keep their full height.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sidebarRows"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, #sidebarRowsContent { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                              .arg(Theme::of(this).css(Role::ChromeText, Look::scrollHandleOpacity)));
    // Together with the transparent style above, this lets the gradient from paintEvent show
    // through behind the rows.
    scroll->viewport()->setAutoFillBackground(false);
    auto* rowsContent = new QWidget(scroll);
    rowsContent->setObjectName(QStringLiteral("sidebarRowsContent"));
    auto* rows = new QVBoxLayout(rowsContent);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Look::rowSpacing);
    for (const QString& section : SidebarModel::sections()) {
        auto* row = new QPushButton(rowsContent);
        row->setObjectName(QStringLiteral("sectionRow"));
        // Set apart from the visible text, which refresh empties when the sidebar is collapsed.
        // Screen readers still get the section's name then.
        row->setAccessibleName(section);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setIconSize(QSize(Look::symbolSize, Look::symbolSize));
        // The section is captured by value because the loop variable is gone by the time of a
        // click.
        connect(row, &QPushButton::clicked, this, [this, section] { m_model.choose(section); });
        rows->addWidget(row);
        // Keyed by section name, so refresh can ask the model for each row's icon and whether it
        // is current.
        m_rows.insert(section, row);
    }
    rows->addStretch(1);
    scroll->setWidget(rowsContent);
    // The list has the column's only stretch and takes the spare height, while header, label and
    // footer keep to their own.
    column->addWidget(scroll, 1);

    m_footer = new QWidget(this);
    auto* footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(Look::spacing);
    auto* privateRow = new QHBoxLayout;
    privateRow->setSpacing(6);
    auto* lock = new QLabel(m_footer);
    lock->setPixmap(symbolIcon(QStringLiteral("lock.shield"), theme.color(Role::ChromeText), 16).pixmap(16, 16));
    privateRow->addWidget(lock);
    privateRow->addWidget(whiteLabel(QStringLiteral("Private by default"), QStringLiteral("font-weight: bold;"), m_footer));
    privateRow->addStretch(1);
    footer->addLayout(privateRow);
    const QString caption =
        QStringLiteral("font-size: 11px; color: %1;").arg(theme.css(Role::ChromeText, Look::captionOpacity));
    auto* stored = whiteLabel(QStringLiteral("Your shortcuts are stored on this computer."), caption, m_footer);
    stored->setWordWrap(true);
    footer->addWidget(stored);
    footer->addSpacing(Look::footerGap);
    auto* owner = whiteLabel(QStringLiteral("Rell’s workspace · On this computer"), caption, m_footer);
    owner->setWordWrap(true);
    footer->addWidget(owner);
    column->addWidget(m_footer);

    // Both signals lead to the same full update, which sets each property from the current state,
    // so their order does not matter. The direct call below gives the first look and needs all
    // widgets built.
    connect(&m_model, &SidebarModel::sidebarCollapsedChanged, this, &Sidebar::refresh);
    connect(&m_model, &SidebarModel::sectionChanged, this, &Sidebar::refresh);
    refresh();
}

// Puts the brand image and the badge side by side in one row, along with the product lines.
// refresh decides which of them show, so their visibility is not set here.
QWidget* Sidebar::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, Look::headerBottom);
    row->setSpacing(Look::headerSpacing);

    // Without a picture no label is made, and refresh then shows the badge at either width.
    if (const auto image = wexaBrandImage()) {
        m_brandImage = new QLabel(header);
        m_brandImage->setObjectName(QStringLiteral("sidebarBrandImage"));
        m_brandImage->setAccessibleName(QStringLiteral("Nubo"));
        // Scaled to fit within 102 by 69 with its proportions kept, so one side may come out
        // smaller: a 200 by 200 picture becomes 69 by 69. The label takes the resulting size, not
        // the limit.
        const QPixmap pixmap = QPixmap::fromImage(*image).scaled(Look::brandImage, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_brandImage->setPixmap(pixmap);
        m_brandImage->setFixedSize(pixmap.size());
        row->addWidget(m_brandImage);
    }

    m_badge = new QLabel(QStringLiteral("N."), header);
    m_badge->setObjectName(QStringLiteral("sidebarBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFixedSize(Look::badgeSize, Look::badgeSize);
    const Theme theme = Theme::of(this);
    // arg fills the lowest free number first: the radius goes to %1, then the three colours go to
    // %2, %3 and %4 in the order given, although %4 stands first in the text.
    m_badge->setStyleSheet(QStringLiteral("color: %4; font-weight: bold; font-size: 20px; border-radius: %1px;"
                                          "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2, stop:1 %3);")
                               .arg(Look::badgeRadius)
                               .arg(theme.css(Role::Accent), theme.css(Role::BadgeEnd), theme.css(Role::ChromeText)));
    row->addWidget(m_badge);

    m_productLines = new QWidget(header);
    auto* lines = new QVBoxLayout(m_productLines);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(3);
    lines->addWidget(whiteLabel(QStringLiteral("Nubo"), QStringLiteral("font-weight: bold; font-size: 14px;"), m_productLines));
    auto* tagline = whiteLabel(QStringLiteral("YOUR PERSONAL AI NUBO"),
                               QStringLiteral("font-weight: bold; font-size: 9px;"), m_productLines);
    tagline->setWordWrap(true);
    // Replaces the chrome text colour from whiteLabel by coming later in the same sheet.
    tagline->setStyleSheet(tagline->styleSheet() + QStringLiteral("color: %1;").arg(theme.css(Role::Slogan)));
    lines->addWidget(tagline);
    row->addWidget(m_productLines);
    row->addStretch(1);
    return header;
}

// Collapses the sidebar without touching the model's own setting, so the user's choice is back in
// force as soon as the narrowing ends. An unchanged value returns early and spares restyling the
// rows.
void Sidebar::setNarrowed(bool narrowed) {
    if (m_narrowed == narrowed) return;
    m_narrowed = narrowed;
    refresh();
}

bool Sidebar::shownCollapsed() const { return m_model.sidebarCollapsed() || m_narrowed; }

void Sidebar::refresh() {
    const bool collapsed = shownCollapsed();
    const int width = collapsed ? SidebarModel::collapsedWidth : SidebarModel::expandedWidth;
    // The width slides only when the sidebar is on screen and really changes; before it is shown
    // it takes its width at once. The this-> is needed because the local width hides the method.
    if (isVisible() && this->width() != width)
        slideWidth(this, width, collapseMs);
    else
        setFixedWidth(width);
    // The brand image needs the expanded width; the badge stands in otherwise.
    if (m_brandImage) m_brandImage->setVisible(!collapsed);
    // Exactly one of the two marks shows: the image when expanded and available, the badge in the
    // other cases.
    m_badge->setVisible(collapsed || !m_brandImage);
    m_productLines->setVisible(!collapsed);
    m_workspaceLabel->setVisible(!collapsed);
    m_footer->setVisible(!collapsed);
    if (!collapsed) {
        // The column's layout does not grow for wrapped lines by itself; a short
        // window would otherwise squeeze the footer over the rows.
        m_footer->ensurePolished();
        // Measured for the expanded width less 18 pixels of padding on each side, not for the
        // present width, which may still be sliding. Polishing comes first so that the labels'
        // style sheet fonts count in the height.
        const int needed = m_footer->layout()->totalHeightForWidth(SidebarModel::expandedWidth - 2 * Look::padding);
        if (needed > 0) m_footer->setMinimumHeight(needed);
    }

    const Theme theme = Theme::of(this);
    const QString currentFill = theme.css(Role::ChromeCurrentRow);
    // The focus ring takes up room around the label, so the padding shrinks by the ring's width to
    // keep text and icon in place. With a ring of 2 pixels, 3 and 10 would become 1 and 8.
    const QString ringPadding = QStringLiteral("%1px %2px")
                                    .arg(Look::rowVerticalPadding - focusRingWidth)
                                    .arg(Look::rowPadding - focusRingWidth);
    // Each row gets its whole style anew, since colour, fill, alignment and hover depend on the
    // current section and on collapsing. The current row uses the same fill when hovered, so it
    // does not fade under the pointer.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        QAbstractButton* row = it.value();
        const bool current = m_model.isCurrent(it.key());
        // The current row's text and icon are at full strength, the others at 0.88.
        const QColor foreground = theme.color(Role::ChromeText, current ? 1.0 : Look::rowTextOpacity);
        row->setIcon(symbolIcon(SidebarModel::icon(it.key()), foreground, Look::symbolSize));
        // Collapsed rows show the icon alone, centred by the style below. Expanded names are
        // escaped so that an "&" is drawn and not taken as a shortcut mark.
        row->setText(collapsed ? QString() : escapeMnemonics(it.key()));
        // The keyboard's ring in the chrome's text colour, in place of the
        // style's own focus mark: a faint square of the accent, lost on the
        // chrome and on the current row's fill.
        row->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: %3px;"
                                          " padding: %7px %4px; text-align: %5; outline: none; }"
                                          "QPushButton:hover { background: %6; }")
                               .arg(Theme::css(foreground), current ? currentFill : QStringLiteral("transparent"))
                               .arg(Look::rowRadius)
                               .arg(Look::rowPadding)
                               .arg(collapsed ? QStringLiteral("center") : QStringLiteral("left"))
                               .arg(current ? currentFill : theme.css(Role::ChromeText, Look::hoverOpacity))
                               .arg(Look::rowVerticalPadding) +
                           focusRingRule(QStringLiteral("QPushButton"), theme.color(Role::ChromeText), ringPadding));
    }
}

// Runs from the top left to the bottom right corner with the middle colour halfway. The colours
// are read from the theme at each paint, so nothing has to be stored for them.
void Sidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    const Theme theme = Theme::of(this);
    gradient.setColorAt(0.0, theme.color(Role::ChromeTop));
    gradient.setColorAt(0.5, theme.color(Role::ChromeMiddle));
    gradient.setColorAt(1.0, theme.color(Role::ChromeBottom));
    painter.fillRect(rect(), gradient);
}

}  // namespace nubo
