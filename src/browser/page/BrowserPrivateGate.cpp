/*
 * Builds a dialog that takes a passcode, with a second field when none is set up yet, and hands
 * the entry to a callback that does the unlocking. Each edit runs filter and then updateButton,
 * which decides whether the main button can be pressed. press marks the try as pending and passes
 * along a function that leads to answered, which either accepts the dialog or shows the text from
 * failureText. The pending flag is shared by the buttons and reject, so a running try blocks both.
 */
#include "browser/page/BrowserPrivateGate.h"

#include "core/BuiltInCollections.h"
#include "core/CountText.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int width = 410;
    static constexpr int padding = 22;
    static constexpr int spacing = 15;
    static constexpr int titlePoints = 17;
};

}  // namespace

BrowserPrivateGate::BrowserPrivateGate(std::optional<bool> passcodeState, Unlock onUnlock, QWidget* parent)
    : QDialog(parent), m_hasPasscode(passcodeState.value_or(true)), m_onUnlock(std::move(onUnlock)) {
    // A keyring that cannot be read may well hold a passcode: never offer to
    // set up a new one then, ask for it and say why it may fail.
    const bool hasPasscode = m_hasPasscode;
    setWindowTitle(hasPasscode ? QStringLiteral("Unlock Private Mode") : QStringLiteral("Set up Private Mode"));
    const Theme theme = Theme::of(this);
    const QColor purple = theme.named(AccentColor::purple);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::padding, Look::padding, Look::padding, Look::padding);
    column->setSpacing(Look::spacing);
    // The dialog follows its layout's size hint, so it grows when the error label appears and
    // cannot be resized by hand.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(symbolIcon(QStringLiteral("lock.shield.fill"), purple, 22).pixmap(22, 22));
    // Reuses the window title, which therefore has to be set before this point.
    auto* title = new QLabel(windowTitle(), this);
    QFont titleFont = title->font();
    titleFont.setPointSize(Look::titlePoints);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(purple)));
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto* explanation = new QLabel(
        hasPasscode ? QStringLiteral("Enter your six-digit passcode to open your saved private links, collections, and tabs.")
                    : QStringLiteral("Choose a six-digit passcode. Your private browser workspace will be encrypted and "
                                     "saved on this computer."),
        this);
    explanation->setWordWrap(true);
    // A wrapped label needs its width settled for the sheet to take its full height.
    explanation->setFixedWidth(Look::width - 2 * Look::padding);
    explanation->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
    column->addWidget(explanation);

    const auto field = [this](const QString& placeholder) {
        auto* edit = new QLineEdit(this);
        edit->setEchoMode(QLineEdit::Password);
        edit->setPlaceholderText(placeholder);
        edit->setAccessibleName(placeholder);
        // The slot uses m_main and m_cancel, which are created further down, so no field may be
        // given text before they exist. Filtering comes first so that the button is judged on the
        // cleaned text.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            filter(edit);
            updateButton();
        });
        return edit;
    };
    m_pin = field(QStringLiteral("Six-digit passcode"));
    column->addWidget(m_pin);
    // With a passcode already set, m_confirmation stays null, so code that reads it must test
    // m_hasPasscode first.
    if (!hasPasscode) {
        m_confirmation = field(QStringLiteral("Confirm passcode"));
        column->addWidget(m_confirmation);
    }

    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->setFixedWidth(Look::width - 2 * Look::padding);
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(theme.css(Theme::Role::Danger)));
    m_error->hide();
    if (!passcodeState) {
        BrowserPrivateVault::Opened unreadable;
        unreadable.outcome = BrowserPrivateVault::Outcome::KeyringUnreadable;
        // failureText looks at the passcode and the confirmation before the outcome, so both
        // arguments have to get past those checks for the keyring message to be reached. No unlock
        // is tried here.
        m_error->setText(failureText(QStringLiteral("000000"), std::nullopt, unreadable));
        m_error->show();
    }
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // take over Return from the main button.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_main = new QPushButton(hasPasscode ? QStringLiteral("Unlock") : QStringLiteral("Create passcode"), this);
    // Return in a field presses it once six digits are in every field.
    m_main->setAutoDefault(false);
    m_main->setDefault(true);
    m_main->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 5px 14px; }"
                                         "QPushButton:disabled { background: %3; }")
                              .arg(theme.css(Theme::Role::AccentFill), theme.css(Theme::Role::OnAccent),
                                   Theme::css(purple.lighter(160))));
    connect(m_main, &QPushButton::clicked, this, &BrowserPrivateGate::press);
    buttons->addWidget(m_main);
    column->addLayout(buttons);
    // No textChanged has fired yet, so the buttons need this call to get their first state.
    updateButton();
}

QString BrowserPrivateGate::error() const { return m_error->text(); }

void BrowserPrivateGate::filter(QLineEdit* edit) {
    const QString digits = BrowserPrivateVault::passcodeDigits(edit->text());
    // setText emits textChanged, which calls filter again; the comparison ends that loop as soon
    // as the text equals its own digits. It also leaves the cursor alone when there is nothing to
    // remove.
    if (digits != edit->text()) edit->setText(digits);
}

void BrowserPrivateGate::updateButton() {
    const auto six = [](QLineEdit* edit) { return BrowserPrivateVault::isPasscode(edit->text()); };
    // The m_hasPasscode test must stand before the second field is read, as that pointer may be
    // null. Two complete but different entries still enable the button; the mismatch is reported
    // after the try.
    m_main->setEnabled(!m_pending && six(m_pin) && (m_hasPasscode || six(m_confirmation)));
    m_cancel->setEnabled(!m_pending);
}

void BrowserPrivateGate::reject() {
    // Escape and the window's close button also arrive here, so this one test holds the dialog
    // open for them as well as for Cancel.
    if (!m_pending) QDialog::reject();
}

QString BrowserPrivateGate::failureText(const QString& pin, const std::optional<QString>& confirmation,
                                        const BrowserPrivateVault::Opened& result) {
    using Outcome = BrowserPrivateVault::Outcome;
    // The first match wins, and what was typed comes before what was answered: an incomplete
    // passcode gets this message even if the outcome is Waiting. An absent confirmation skips the
    // comparison, and outcomes not named below get the last message.
    if (!BrowserPrivateVault::isPasscode(pin)) return QStringLiteral("Enter all six digits.");
    if (confirmation && *confirmation != pin) return QStringLiteral("The passcodes do not match.");
    if (result.outcome == Outcome::KeyringUnreadable)
        return QStringLiteral("The system keyring could not be read, so Private Mode stays locked.");
    if (result.outcome == Outcome::Waiting)
        return QStringLiteral("Too many wrong passcodes. Try again in %1.").arg(countText(result.waitSeconds, QStringLiteral("second")));
    return QStringLiteral("That passcode did not unlock the private workspace.");
}

void BrowserPrivateGate::press() {
    // Copied now because the fields stay editable during the try, and a failure message has to
    // refer to the entry that was sent.
    const QString pin = m_pin->text();
    const std::optional<QString> confirmation =
        m_hasPasscode ? std::nullopt : std::optional<QString>(m_confirmation->text());
    // Set before the callback runs, since it may answer at once. Set afterwards, it would undo the
    // reset in answered and leave the dialog locked.
    m_pending = true;
    updateButton();
    QPointer<BrowserPrivateGate> self(this);
    // The callback has to answer on every path, because only answered clears the pending flag. An
    // answer that comes after the dialog is deleted finds a null pointer and is dropped.
    m_onUnlock(pin, confirmation, [self, pin, confirmation](const BrowserPrivateVault::Opened& result) {
        if (self) self->answered(pin, confirmation, result);
    });
}

void BrowserPrivateGate::answered(const QString& pin, const std::optional<QString>& confirmation,
                                  const BrowserPrivateVault::Opened& result) {
    m_pending = false;
    updateButton();
    if (result.outcome == BrowserPrivateVault::Outcome::Unlocked) {
        accept();
        return;
    }
    // A message from an earlier try stays visible while the next one runs and is replaced here.
    m_error->setText(failureText(pin, confirmation, result));
    m_error->show();
}

}  // namespace nubo
