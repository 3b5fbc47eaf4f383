/*
 * Shows whether keyboard access works and offers two buttons for getting it. The constructor
 * builds the rows, starts a timer and shows the first state. From then on each tick calls refresh,
 * which asks the slashReady callback and touches the labels only when the answer has changed.
 * restyle takes its colours from the theme and m_ready, and runs after a change of state or a
 * switch between light and dark.
 */
#include "app/settings/PrivacySection.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace nubo {

namespace {

using Role = Theme::Role;

// Measures of this block, in pixels except tint, which paintEvent hands to Theme::color.
struct Look {
    static constexpr int spacing = 10;
    static constexpr int inset = 16;
    static constexpr int radius = 12;
    static constexpr double tint = 0.06;
    static constexpr int titlePixels = 18;
    static constexpr int aboutPixels = 13;
    static constexpr int symbolPixels = 16;
};

}  // namespace

// Any callback in Actions may be empty: each is tested before it is called, and an empty
// slashReady counts as not ready.
PrivacySection::PrivacySection(Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("privacySection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::inset, Look::inset, Look::inset, Look::inset);
    column->setSpacing(Look::spacing);

    m_title = new QLabel(QStringLiteral("Privacy & cross-app access"), this);
    m_title->setWordWrap(true);
    column->addWidget(m_title);

    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    m_statusSymbol = new QLabel(this);
    m_statusSymbol->setFont(symbolFont(Look::symbolPixels));
    m_statusText = new QLabel(this);
    m_statusText->setObjectName(QStringLiteral("privacyStatus"));
    m_statusText->setWordWrap(true);
    status->addWidget(m_statusSymbol);
    status->addWidget(m_statusText, 1);
    column->addLayout(status);

    m_about = new QLabel(QStringLiteral("Shortcuts are stored on this computer. Nubo opens the shortcut popup when you "
                                        "type / or \\. Type the full key and press Space to expand it."),
                         this);
    m_about->setObjectName(QStringLiteral("privacyAbout"));
    m_about->setWordWrap(true);
    column->addWidget(m_about);

    auto* buttons = new QHBoxLayout;
    // Kept as a member because restyle colours it; the other button is not restyled and stays a
    // local, owned by this widget.
    m_accessibility = new QPushButton(QStringLiteral("Accessibility"), this);
    m_accessibility->setAccessibleName(m_accessibility->text());
    auto* inputMonitoring = new QPushButton(QStringLiteral("Input Monitoring"), this);
    inputMonitoring->setAccessibleName(inputMonitoring->text());
    connect(m_accessibility, &QPushButton::clicked, this, &PrivacySection::requestAccessibilityPermission);
    connect(inputMonitoring, &QPushButton::clicked, this, [this] {
        if (m_actions.showPermissionSetup) m_actions.showPermissionSetup();
    });
    buttons->addWidget(m_accessibility);
    buttons->addWidget(inputMonitoring);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The label turns green at the first check after the observer runs, and back
    // if the display stops offering what it needs.
    m_timer = new QTimer(this);
    // The state is polled, since Actions offers no signal for a change; with refreshMs at 1000 the
    // label lags by about a second.
    m_timer->setInterval(refreshMs);
    connect(m_timer, &QTimer::timeout, this, &PrivacySection::refresh);
    m_timer->start();
    restyle();
    refresh();
}

void PrivacySection::refresh() {
    const bool ready = m_actions.slashReady && m_actions.slashReady();
    // Empty status text marks the first run. m_ready starts as false, so without this test a first
    // answer of false would equal it and return early, leaving the label blank. With it,
    // notReadyText is written, and the next false returns at once.
    const bool first = m_statusText->text().isEmpty();
    if (!first && ready == m_ready) return;
    // Must be set before restyle, which picks the success or warning colour from it.
    m_ready = ready;
    m_statusText->setText(ready ? readyText : notReadyText);
    m_statusSymbol->setText(symbolGlyph(ready ? QStringLiteral("checkmark.shield.fill")
                                              : QStringLiteral("hand.raised.fill")));
    restyle();
}

// There is no system prompt to raise here: asking means trying the key observer
// again, and the sheet then says what is still missing, trusted or not.
void PrivacySection::requestAccessibilityPermission() {
    // The attempt comes first, so that refresh can show a success at once instead of at the next
    // tick.
    if (m_actions.requestSlashPermission) m_actions.requestSlashPermission();
    refresh();
    if (m_actions.showPermissionSetup) m_actions.showPermissionSetup();
}

void PrivacySection::restyle() {
    const Theme theme = Theme::of(this);
    m_styledDark = theme.isDark();
    m_title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600;").arg(Look::titlePixels));
    const QString statusColour = theme.css(m_ready ? Role::SuccessText : Role::WarningText);
    m_statusSymbol->setStyleSheet(QStringLiteral("color: %1;").arg(statusColour));
    m_statusText->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(statusColour));
    m_about->setStyleSheet(
        QStringLiteral("font-size: %1px; color: %2;").arg(Look::aboutPixels).arg(theme.css(Role::SecondaryText)));
    m_accessibility->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px;"
                                                  " padding: 5px 14px; }")
                                       .arg(theme.css(Role::Brand), theme.css(Role::OnAccent)));
}

void PrivacySection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Palette changes within the same mode are ignored. With m_styledDark false, a change to a
    // dark theme restyles and sets it to true, and a further dark palette then does nothing.
    if (event->type() == QEvent::PaletteChange && Theme::of(this).isDark() != m_styledDark) restyle();
}

void PrivacySection::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Read at paint time, so the background follows a palette change without help from restyle.
    painter.setBrush(Theme::of(this).color(Role::Success, Look::tint));
    painter.drawRoundedRect(QRectF(rect()), Look::radius, Look::radius);
}

}  // namespace nubo
