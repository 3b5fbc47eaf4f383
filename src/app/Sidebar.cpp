#include "app/Sidebar.h"

#include "app/BrandImage.h"
#include "app/SidebarModel.h"
#include "app/SlideAnimation.h"
#include "picker/SymbolIcons.h"
#include "trigger/WindowState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nubo {

namespace {

QColor rgb(double r, double g, double b, double a = 1.0) { return QColor::fromRgbF(r, g, b, a); }

constexpr int collapseMs = 180;

struct Look {
    static constexpr int spacing = 9;
    static constexpr int rowSpacing = 4;
    static constexpr int padding = 18;
    static constexpr int headerSpacing = 10;
    static constexpr int headerBottom = 16;
    // Ten points around the label as designed, less above and below: the desktop's
    // taller text line would otherwise push the footer out of a 660-pixel window.
    static constexpr int rowPadding = 10;
    static constexpr int rowVerticalPadding = 7;
    static constexpr int rowRadius = 9;
    static constexpr int symbolSize = 18;
    static constexpr QSize brandImage{102, 69};
    static constexpr int badgeSize = 42;
    static constexpr int badgeRadius = 13;
    static inline const QColor gradientTop = rgb(0.13, 0.05, 0.30);
    static inline const QColor gradientMiddle = rgb(0.19, 0.06, 0.42);
    static inline const QColor gradientBottom = rgb(0.10, 0.09, 0.34);
    static inline const QColor accent = rgb(0.57, 0.16, 0.95);
    static inline const QColor badgeEnd = rgb(0.96, 0.37, 0.63);
    static inline const QColor subtitle = rgb(1.0, 0.8, 0.38);
    // The desktop's purple at 58 % behind the current row.
    static inline const QColor currentRow = rgb(0.69, 0.32, 0.87, 0.58);
    static inline const QColor rowText = rgb(1, 1, 1, 0.88);
};

QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QLabel* whiteLabel(const QString& text, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent; ") + style);
    return label;
}

}  // namespace

Sidebar::Sidebar(SidebarModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("sidebar"));
    setAccessibleName(QStringLiteral("Sections"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::padding, Look::padding, Look::padding, Look::padding);
    column->setSpacing(Look::spacing);
    column->addWidget(buildHeader());

    m_workspaceLabel = whiteLabel(QStringLiteral("WORKSPACE"), QStringLiteral("font-weight: bold; font-size: 11px;"), this);
    m_workspaceLabel->setStyleSheet(m_workspaceLabel->styleSheet() + QStringLiteral("color: rgba(255,255,255,0.68);"));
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
        "QScrollBar::handle:vertical { background: rgba(255,255,255,0.28); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* rowsContent = new QWidget(scroll);
    rowsContent->setObjectName(QStringLiteral("sidebarRowsContent"));
    auto* rows = new QVBoxLayout(rowsContent);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Look::rowSpacing);
    for (const QString& section : SidebarModel::sections()) {
        auto* row = new QPushButton(rowsContent);
        row->setObjectName(QStringLiteral("sectionRow"));
        row->setAccessibleName(section);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setIconSize(QSize(Look::symbolSize, Look::symbolSize));
        connect(row, &QPushButton::clicked, this, [this, section] { m_model.choose(section); });
        rows->addWidget(row);
        m_rows.insert(section, row);
    }
    rows->addStretch(1);
    scroll->setWidget(rowsContent);
    column->addWidget(scroll, 1);

    m_footer = new QWidget(this);
    auto* footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(Look::spacing);
    auto* privateRow = new QHBoxLayout;
    privateRow->setSpacing(6);
    auto* lock = new QLabel(m_footer);
    lock->setPixmap(symbolIcon(QStringLiteral("lock.shield"), Qt::white, 16).pixmap(16, 16));
    privateRow->addWidget(lock);
    privateRow->addWidget(whiteLabel(QStringLiteral("Private by default"), QStringLiteral("font-weight: bold;"), m_footer));
    privateRow->addStretch(1);
    footer->addLayout(privateRow);
    const QString caption = QStringLiteral("font-size: 11px; color: rgba(255,255,255,0.72);");
    auto* stored = whiteLabel(QStringLiteral("Your shortcuts are stored on this computer."), caption, m_footer);
    stored->setWordWrap(true);
    footer->addWidget(stored);
    footer->addSpacing(14);
    auto* owner = whiteLabel(QStringLiteral("Rell’s workspace · On this computer"), caption, m_footer);
    owner->setWordWrap(true);
    footer->addWidget(owner);
    column->addWidget(m_footer);

    connect(&m_model, &SidebarModel::sidebarCollapsedChanged, this, &Sidebar::refresh);
    connect(&m_model.window(), &WindowState::sectionChanged, this, &Sidebar::refresh);
    refresh();
}

QWidget* Sidebar::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, Look::headerBottom);
    row->setSpacing(Look::headerSpacing);

    if (const auto image = wexaBrandImage()) {
        m_brandImage = new QLabel(header);
        m_brandImage->setObjectName(QStringLiteral("sidebarBrandImage"));
        m_brandImage->setAccessibleName(QStringLiteral("Wexa"));
        const QPixmap pixmap = QPixmap::fromImage(*image).scaled(Look::brandImage, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_brandImage->setPixmap(pixmap);
        m_brandImage->setFixedSize(pixmap.size());
        row->addWidget(m_brandImage);
    }

    m_badge = new QLabel(QStringLiteral("W."), header);
    m_badge->setObjectName(QStringLiteral("sidebarBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFixedSize(Look::badgeSize, Look::badgeSize);
    m_badge->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 20px; border-radius: %1px;"
                                          "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2, stop:1 %3);")
                               .arg(Look::badgeRadius)
                               .arg(Look::accent.name(), Look::badgeEnd.name()));
    row->addWidget(m_badge);

    m_productLines = new QWidget(header);
    auto* lines = new QVBoxLayout(m_productLines);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(3);
    lines->addWidget(whiteLabel(QStringLiteral("Wexa"), QStringLiteral("font-weight: bold; font-size: 14px;"), m_productLines));
    auto* tagline = whiteLabel(QStringLiteral("YOUR PERSONAL AI ZINDLE"),
                               QStringLiteral("font-weight: bold; font-size: 9px;"), m_productLines);
    tagline->setWordWrap(true);
    tagline->setStyleSheet(tagline->styleSheet() + QStringLiteral("color: %1;").arg(Look::subtitle.name()));
    lines->addWidget(tagline);
    row->addWidget(m_productLines);
    row->addStretch(1);
    return header;
}

void Sidebar::refresh() {
    const bool collapsed = m_model.sidebarCollapsed();
    const int width = collapsed ? SidebarModel::collapsedWidth : SidebarModel::expandedWidth;
    if (isVisible() && this->width() != width)
        slideWidth(this, width, collapseMs);
    else
        setFixedWidth(width);
    // The brand image needs the expanded width; the badge stands in otherwise.
    if (m_brandImage) m_brandImage->setVisible(!collapsed);
    m_badge->setVisible(collapsed || !m_brandImage);
    m_productLines->setVisible(!collapsed);
    m_workspaceLabel->setVisible(!collapsed);
    m_footer->setVisible(!collapsed);

    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        QAbstractButton* row = it.value();
        const bool current = m_model.isCurrent(it.key());
        const QColor foreground = current ? QColor(Qt::white) : Look::rowText;
        row->setIcon(symbolIcon(SidebarModel::icon(it.key()), foreground, Look::symbolSize));
        // "&" in "Live & dynamic" is text, not a keyboard mnemonic.
        row->setText(collapsed ? QString() : QString(it.key()).replace(QLatin1Char('&'), QStringLiteral("&&")));
        row->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: %3px;"
                                          " padding: %7px %4px; text-align: %5; }"
                                          "QPushButton:hover { background: %6; }")
                               .arg(rgba(foreground), current ? rgba(Look::currentRow) : QStringLiteral("transparent"))
                               .arg(Look::rowRadius)
                               .arg(Look::rowPadding)
                               .arg(collapsed ? QStringLiteral("center") : QStringLiteral("left"))
                               .arg(current ? rgba(Look::currentRow) : QStringLiteral("rgba(255,255,255,0.08)"))
                               .arg(Look::rowVerticalPadding));
    }
}

void Sidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0.0, Look::gradientTop);
    gradient.setColorAt(0.5, Look::gradientMiddle);
    gradient.setColorAt(1.0, Look::gradientBottom);
    painter.fillRect(rect(), gradient);
}

}  // namespace nubo
