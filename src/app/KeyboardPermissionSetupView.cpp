/*
 * Shows the state of keyboard access as two steps and a list of findings, and lets the user ask
 * for another attempt. refreshState reads the tap and the delegate, stores the two granted flags
 * and redraws both rows and the list; it runs at construction, on every show, after theme changes
 * and around each permission check. The Request buttons only pass the wish to the delegate, while
 * the check button runs refreshPermissions, which also reports the outcome and may close the
 * sheet. Static parts register their colours with followTheme, so they need no redraw of their
 * own.
 */
#include "app/KeyboardPermissionSetupView.h"

#include "platform/KeyTap.h"
#include "trigger/NuboAppDelegate.h"
#include "ui/DesktopOpen.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

using Role = Theme::Role;

struct Look {
    static constexpr int padding = 24;
    static constexpr int spacing = 15;
    static constexpr int headerSpacing = 12;
    static constexpr int rowPadding = 12;
    static constexpr int rowRadius = 12;
};

const QString readyMessage =
    QStringLiteral("Both permissions are ready. Slash shortcuts should now work across apps.");
const QString helpText = QStringLiteral(
    "Nubo watches and sends keys through the X server. Run it in an X11 session, or in a Wayland session "
    "with XWayland, whose X server offers the RECORD and XTEST extensions.");

// The symbol is a character of the symbol font, not an image, so it is coloured like text and can
// be recoloured by a new style sheet. The label has no parent until a layout takes it in.
QLabel* symbolLabel(const QString& symbol, Role role, int pixelSize) {
    auto* label = new QLabel;
    label->setFont(symbolFont(pixelSize));
    label->setText(symbolGlyph(symbol));
    followTheme(label, [label, role](const Theme& theme) {
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.color(role).name()));
    });
    return label;
}

// Colours `widget`'s own text in `role` (at `pixelSize` when given), now and
// after every theme change.
void colourText(QWidget* widget, Role role, int pixelSize = 0) {
    // This replaces the widget's whole style sheet, so it suits only widgets that carry no other
    // style. A pixelSize of 0 leaves the font size alone.
    followTheme(widget, [widget, role, pixelSize](const Theme& theme) {
        widget->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(role)) +
                              (pixelSize ? QStringLiteral(" font-size: %1px;").arg(pixelSize) : QString()));
    });
}

// The disabled look is the accent colour at 0.35. It matters for the second step's button, which
// is disabled while the first step is open.
QString prominentStyle(const Theme& theme) {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border-radius: 6px; padding: 4px 12px; }"
               "QPushButton:disabled { background: %3; }")
        .arg(theme.css(Role::Accent), theme.css(Role::OnAccent), theme.css(Role::Accent, 0.35));
}

// The folder that holds the program.
QString programFolder() { return QFileInfo(QCoreApplication::applicationFilePath()).absolutePath(); }

}  // namespace

// The order of construction counts: the column must be installed before addStep, which adds to
// layout(), and the rows and m_readiness must exist before the closing followTheme call, which
// runs refreshState at once.
KeyboardPermissionSetupView::KeyboardPermissionSetupView(NuboAppDelegate& delegate, std::function<bool()> revealWexa,
                                                         QWidget* parent)
    : QDialog(parent), m_delegate(delegate), m_tap(delegate.keyTap()), m_revealWexa(std::move(revealWexa)) {
    setWindowTitle(QStringLiteral("Enable Nubo shortcuts"));
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::padding, Look::padding, Look::padding, Look::padding);
    column->setSpacing(Look::spacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(Look::headerSpacing);
    header->addWidget(symbolLabel(QStringLiteral("keyboard.badge.ellipsis"), Role::Accent, 30));
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Enable Nubo shortcuts"));
    QFont titleFont = title->font();
    titleFont.setPointSize(22);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* subtitle = new QLabel(QStringLiteral("Set up keyboard permissions in two clear steps."));
    colourText(subtitle, Role::SecondaryText);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    m_accessibilityRow = addStep(QStringLiteral("accessibility"), QStringLiteral("1 · Keyboard access"),
                                 QStringLiteral("Required to replace the typed command and paste the selected shortcut."));
    m_inputMonitoringRow =
        addStep(QStringLiteral("inputMonitoring"), QStringLiteral("2 · Key listener"),
                QStringLiteral("Start Nubo's listener for the slash trigger across apps."));

    m_readiness = new QLabel;
    m_readiness->setObjectName(QStringLiteral("readinessLabel"));
    m_readiness->setWordWrap(true);
    // The readiness lines are HTML with coloured spans, so the format is fixed rather than left to
    // detection; refreshState escapes the texts it puts in.
    m_readiness->setTextFormat(Qt::RichText);
    column->addWidget(m_readiness);

    auto* help = new QLabel(helpText);
    help->setObjectName(QStringLiteral("helpLabel"));
    help->setWordWrap(true);
    colourText(help, Role::SecondaryText, 12);
    column->addWidget(help);

    auto* reveal = new QPushButton(QStringLiteral("Show Nubo in the file manager"));
    setThemedSymbol(reveal, QStringLiteral("finder"), Role::BrandInk);
    reveal->setObjectName(QStringLiteral("revealButton"));
    connect(reveal, &QPushButton::clicked, this, [this] {
        // A desktop without a file manager opens nothing: the sheet says it, and where the program is.
        if (!(m_revealWexa ? m_revealWexa() : openOnDesktop(programFolder())))
            setStatusMessage(noFileManagerMessage(QStringLiteral("Nubo"), programFolder()));
    });
    auto* tools = new QHBoxLayout;
    tools->addWidget(reveal);
    tools->addStretch(1);
    column->addLayout(tools);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setWordWrap(true);
    colourText(m_status, Role::WarningText, 11);
    // Stays hidden, taking no room, until setStatusMessage gets a text that is not empty.
    m_status->hide();
    column->addWidget(m_status);

    auto* bottom = new QHBoxLayout;
    auto* notNow = new QPushButton(QStringLiteral("Not now"));
    notNow->setObjectName(QStringLiteral("notNowButton"));
    connect(notNow, &QPushButton::clicked, this, &QDialog::reject);
    auto* check = new QPushButton(QStringLiteral("Check permissions"));
    check->setObjectName(QStringLiteral("checkButton"));
    setThemedSymbol(check, QStringLiteral("arrow.clockwise"), Role::OnAccent);
    followTheme(check, [check](const Theme& theme) { check->setStyleSheet(prominentStyle(theme)); });
    // As the default button, this one is what Return presses in the dialog.
    check->setDefault(true);
    connect(check, &QPushButton::clicked, this, &KeyboardPermissionSetupView::refreshPermissions);
    bottom->addWidget(notNow);
    bottom->addStretch(1);
    bottom->addWidget(check);
    column->addLayout(bottom);

    // The steps and the readiness lines are drawn in the theme's colours.
    followTheme(this, [this](const Theme&) { refreshState(); });
}

// Builds one step card and appends it to the dialog's column, so steps appear in call order.
// `name` becomes the start of three object names: "accessibility" gives accessibilityRow,
// accessibilityStatus and accessibilityRequest. The returned pointers belong to the dialog's
// widget tree; the caller only keeps them for showStep.
KeyboardPermissionSetupView::StepRow KeyboardPermissionSetupView::addStep(const QString& name, const QString& title,
                                                                          const QString& description) {
    auto* card = new QFrame;
    card->setObjectName(name + QStringLiteral("Row"));
    followTheme(card, [card](const Theme& theme) {
        // The style selects the card by its object name, which therefore has to be set beforehand.
        // Each arg() fills the lowest number still open, so the values come as name, radius,
        // colour although %3 stands before %2 in the text.
        card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %3; border-radius: %2px; }")
                                .arg(card->objectName())
                                .arg(Look::rowRadius)
                                .arg(theme.css(Role::Separator, 0.035)));
    });
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(Look::rowPadding, Look::rowPadding, Look::rowPadding, Look::rowPadding);
    row->setSpacing(12);
    StepRow step;
    // Gets no symbol or colour here; showStep supplies both at the first refreshState.
    step.status = new QLabel;
    step.status->setObjectName(name + QStringLiteral("Status"));
    step.status->setFont(symbolFont(22));
    row->addWidget(step.status, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* heading = new QLabel(title);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    auto* detail = new QLabel(description);
    detail->setWordWrap(true);
    colourText(detail, Role::SecondaryText, 11);
    texts->addWidget(heading);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    step.request = new QPushButton(QStringLiteral("Request"));
    step.request->setObjectName(name + QStringLiteral("Request"));
    // A copy of the pointer for the lambda, which outlives the local `step`.
    QPushButton* request = step.request;
    followTheme(request, [request](const Theme& theme) { request->setStyleSheet(prominentStyle(theme)); });
    connect(step.request, &QPushButton::clicked, this, &KeyboardPermissionSetupView::requestAccess);
    row->addWidget(step.request, 0, Qt::AlignTop);
    // The card was made without a parent; adding it to the installed layout hands it to the
    // dialog. Without an installed layout this would be a null call.
    layout()->addWidget(card);
    return step;
}

// Draws one step from two independent answers. A granted step shows a filled check mark and no
// button, so `enabled` only has a visible effect while the step is open. The colour is that of the
// current theme and is not followed here; a theme change reaches it through refreshState.
void KeyboardPermissionSetupView::showStep(const StepRow& row, bool granted, bool enabled) {
    row.status->setText(symbolGlyph(granted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle")));
    row.status->setStyleSheet(
        QStringLiteral("color: %1;").arg(Theme::current().css(granted ? Role::SuccessText : Role::WarningText)));
    // The symbol's character means nothing to a screen reader, so the state is given in words.
    row.status->setAccessibleName(granted ? QStringLiteral("Ready") : QStringLiteral("Not ready"));
    row.request->setVisible(!granted);
    row.request->setEnabled(enabled);
}

void KeyboardPermissionSetupView::refreshState() {
    const KeyboardReadiness readiness = m_tap.readiness();
    // The first step stands for what the desktop must offer; the second for the
    // observer actually listening, which is what makes triggers work.
    m_accessibilityGranted = readiness.trusted();
    m_inputMonitoringGranted = m_delegate.hasTap();
    showStep(m_accessibilityRow, m_accessibilityGranted, true);
    // The second step can be requested only once the first is granted: with no usable display
    // there is nothing to listen on.
    showStep(m_inputMonitoringRow, m_inputMonitoringGranted, m_accessibilityGranted);

    QStringList lines;
    // All three values are filled in by one arg() call, so a percent sign in the text is not taken
    // for a place marker. Escaping keeps a display name from being read as markup.
    const auto ready = [&](const QString& text) {
        lines << QStringLiteral("<span style='color:%1'>%2</span> %3")
                     .arg(Theme::current().css(Role::SuccessText), QStringLiteral("✓"), text.toHtmlEscaped());
    };
    // The extensions are listed only under a reachable display. With display ":0", RECORD present
    // and XTEST absent, the list has two check-marked lines, followed by one crossed line for each
    // entry of missing().
    if (readiness.displayReachable) {
        ready(readiness.displayName.isEmpty()
                  ? QStringLiteral("The X display is reachable.")
                  : QStringLiteral("The X display %1 is reachable.").arg(readiness.displayName));
        if (readiness.recordAvailable) ready(QStringLiteral("The RECORD extension lets Nubo watch typed keys."));
        if (readiness.xtestAvailable) ready(QStringLiteral("The XTEST extension lets Nubo send keys."));
    }
    for (const QString& missing : readiness.missing())
        lines << QStringLiteral("<span style='color:%1'>%2</span> %3")
                     .arg(Theme::current().css(Role::WarningText), QStringLiteral("✗"), missing.toHtmlEscaped());
    m_readiness->setText(lines.join(QStringLiteral("<br>")));
}

// Serves both steps' buttons, since the delegate has a single request for the whole of keyboard
// access.
void KeyboardPermissionSetupView::requestAccess() {
    m_delegate.requestSlashPermission();
}

// Reads the state, asks the delegate to try again, then judges by a second reading. It ends in one
// of three ways: both steps granted closes the sheet as accepted, a desktop that lacks something
// is told what, and a ready desktop without a running observer is told to wait.
void KeyboardPermissionSetupView::refreshPermissions() {
    refreshState();
    m_delegate.requestSlashPermission();
    // The request may have installed the observer just now; show that.
    refreshState();
    // Both conditions are needed; a running observer alone does not close the sheet.
    if (m_accessibilityGranted && m_delegate.hasTap()) {
        // Set before closing, so statusMessage() holds the result when accept() notifies its
        // listeners. The return then keeps the messages below from replacing it.
        setStatusMessage(readyMessage);
        accept();
        return;
    }
    // The entries of missing() are joined by single spaces inside a running text, so each has to
    // read as a sentence with its own full stop.
    if (!m_accessibilityGranted)
        setStatusMessage(QStringLiteral("Keyboard access is not ready: ") +
                         m_tap.readiness().missing().join(QLatin1Char(' ')) +
                         QStringLiteral(" Fix that, then return and check again."));
    else
        setStatusMessage(QStringLiteral(
            "Nubo could not start listening for keys yet. It tries again every 2 seconds; check again in a moment."));
}

// Keeps the stored message and the label in step, so changes should go through here rather than to
// the label. An empty message hides the label again.
void KeyboardPermissionSetupView::setStatusMessage(const QString& message) {
    m_statusMessage = message;
    m_status->setText(message);
    m_status->setVisible(!message.isEmpty());
}

// The desktop may have changed between construction and showing, or while the sheet was hidden, so
// the steps are read again before it appears.
void KeyboardPermissionSetupView::showEvent(QShowEvent* event) {
    refreshState();
    QDialog::showEvent(event);
}

}  // namespace nubo
