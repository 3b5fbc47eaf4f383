/*
 * Builds the account screen as a centred, scrollable column and ties it to its model. Typing and
 * mode clicks go to the model's setters, and the model answers with `changed`, on which refresh()
 * writes the whole state back into the widgets. The primary button calls the model's submit(),
 * whose outcome shows up as a message or as `succeeded`. Apart from the widgets, the screen itself
 * remembers only where the keyboard focus was before the store became busy.
 */
#include "app/WexaRegistrationView.h"

#include "app/BrandImage.h"
#include "app/WexaRegistrationModel.h"
#include "ui/ReturnPresses.h"
#include "ui/SegmentedControl.h"
#include "ui/StatusReveal.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Metrics {
    static constexpr int columnSpacing = 18;
    static constexpr int columnPadding = 28;
    static constexpr int columnMaxWidth = 520;
    static constexpr int minimumHeight = 650;
    static constexpr int brandSpacing = 12;
    static constexpr int brandBottom = 4;
    // The room an image may take, not its final size: the image is fitted inside with its
    // proportions kept.
    static constexpr QSize brandImageFrame{116, 78};
    static constexpr int monogramSide = 48;
    static constexpr int monogramRadius = 14;
    static constexpr int titlePixelSize = 27;   // the design's points are device-independent pixels
    static constexpr int primaryHeight = 40;
};

// Blue at 4% to purple at 3.5%, top-leading to bottom-trailing.
QString backgroundStyle(const Theme& theme) {
    QColor purple = theme.named(AccentColor::purple);
    purple.setAlphaF(0.035f);
    // The id selector keeps the gradient on the background widget; a rule without a selector would
    // reach its children too.
    return QStringLiteral(
               "#registrationBackground { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
               " stop:0 %1, stop:1 %2); }")
        .arg(theme.css(Theme::Role::Selection, 0.04), Theme::css(purple));
}

QLabel* secondaryText(const QString& text, bool caption, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    followTheme(label, [label](const Theme& theme) {
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
    });
    if (caption) {
        QFont font = label->font();
        // A caption is 85% of the label's normal size, so 10 pt becomes 8.5 pt. This relies on a
        // font sized in points, as pointSizeF() gives -1 for one sized in pixels.
        font.setPointSizeF(font.pointSizeF() * 0.85);
        label->setFont(font);
    }
    return label;
}

QLineEdit* field(const QString& placeholder, bool secret, const QString& objectName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    // The placeholder disappears once something is typed, so its text also serves as the name a
    // screen reader announces.
    edit->setAccessibleName(placeholder);
    edit->setClearButtonEnabled(false);
    if (secret) {
        edit->setEchoMode(QLineEdit::Password);
        // The echo mode only hides the text on screen; the hints ask input methods not to predict
        // it or keep it in their dictionaries.
        edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    } else {
        // Keeps on-screen keyboards from capitalising or completing a user name.
        edit->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    }
    return edit;
}

}  // namespace

WexaRegistrationView::WexaRegistrationView(WexaAccountStore& account, QWidget* parent)
    : QWidget(parent), m_model(new WexaRegistrationModel(account, this)) {
    setAccessibleName(QStringLiteral("Create an account or sign in"));

    auto* scroll = new QScrollArea(this);
    // Lets the background grow with the viewport, which the stretches below need to centre the
    // column.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* background = new QWidget;
    background->setObjectName(QStringLiteral("registrationBackground"));
    background->setAttribute(Qt::WA_StyledBackground);
    followTheme(background, [background](const Theme& theme) { background->setStyleSheet(backgroundStyle(theme)); });
    // In a viewport lower than 650 the background keeps this height and the area scrolls instead
    // of squeezing the form.
    background->setMinimumHeight(Metrics::minimumHeight);
    // The scroll area takes ownership of the background, which was created without a parent.
    scroll->setWidget(background);

    auto* column = new QWidget(background);
    column->setMaximumWidth(Metrics::columnMaxWidth);
    column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);   // centred, never stretched
    auto* rows = new QHBoxLayout;
    rows->addStretch(1);
    // The stretches share the width 1 : 100 : 1. Of 408 pixels the column gets about 400; of 1020
    // it would get 1000, but its maximum of 520 holds and the two sides take about 250 each.
    rows->addWidget(column, 100);
    rows->addStretch(1);
    auto* centring = new QVBoxLayout(background);
    centring->addStretch(1);
    centring->addLayout(rows);
    centring->addStretch(1);

    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(Metrics::columnSpacing);
    const int pad = Metrics::columnPadding;
    layout->setContentsMargins(pad, pad, pad, pad);

    // Brand row.
    auto* brand = new QHBoxLayout;
    brand->setSpacing(Metrics::brandSpacing);
    brand->setContentsMargins(0, 0, 0, Metrics::brandBottom);
    brand->addWidget(createBrandMark(wexaBrandImage(), column), 0, Qt::AlignVCenter);
    auto* brandTexts = new QVBoxLayout;
    brandTexts->setSpacing(2);
    auto* brandName = new QLabel(QStringLiteral("Nubo"), column);
    QFont brandFont = brandName->font();
    brandFont.setBold(true);
    // Grows with the user's font, from 10 pt to 16 pt for instance, unlike the title below with
    // its fixed pixel size.
    brandFont.setPointSizeF(brandFont.pointSizeF() * 1.6);
    brandName->setFont(brandFont);
    brandTexts->addWidget(brandName);
    auto* tagline = secondaryText(QStringLiteral("Your private shortcut space"), true, column);
    // secondaryText() turns wrapping on; this short line is to stay in one piece beside the
    // stretch that ends the row.
    tagline->setWordWrap(false);
    brandTexts->addWidget(tagline);
    brand->addLayout(brandTexts);
    brand->addStretch(1);
    layout->addLayout(brand);

    m_title = new QLabel(column);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(Metrics::titlePixelSize);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    layout->addWidget(m_title);

    layout->addWidget(secondaryText(
        QStringLiteral("Your username and password unlock a separate local shortcut library on this computer."),
        false, column));

    // Mode picker: two segments, "Create account" then "Sign in".
    auto* modes = new QWidget(column);
    modes->setAccessibleName(QStringLiteral("Account"));
    auto* modesLayout = new QHBoxLayout(modes);
    modesLayout->setContentsMargins(0, 0, 0, 0);
    modesLayout->setSpacing(0);
    m_createMode = new QPushButton(QStringLiteral("Create account"), modes);
    m_signInMode = new QPushButton(QStringLiteral("Sign in"), modes);
    auto* group = new QButtonGroup(modes);
    // Checking one segment unchecks the other, and a click on the checked one leaves it checked.
    group->setExclusive(true);
    for (QPushButton* segment : {m_createMode, m_signInMode}) {
        segment->setCheckable(true);
        // In a dialog an auto-default button could take the Return key for itself; here Return
        // belongs to the primary button.
        segment->setAutoDefault(false);
        group->addButton(segment);
        modesLayout->addWidget(segment, 1);
    }
    styleSegments({m_createMode, m_signInMode});
    m_createMode->setObjectName(QStringLiteral("createModeButton"));
    m_signInMode->setObjectName(QStringLiteral("signInModeButton"));
    // Uses clicked rather than toggled: refresh() sets the checked state from code, which emits
    // toggled but not clicked, so only the user's choice reaches the model.
    connect(m_createMode, &QPushButton::clicked, this, [this] { m_model->setCreating(true); });
    connect(m_signInMode, &QPushButton::clicked, this, [this] { m_model->setCreating(false); });
    layout->addWidget(modes);

    m_username = field(QStringLiteral("Username"), false, QStringLiteral("usernameField"), column);
    m_password = field(QStringLiteral("Password (minimum 8 characters)"), true,
                       QStringLiteral("passwordField"), column);
    m_confirm = field(QStringLiteral("Confirm password"), true, QStringLiteral("confirmPasswordField"), column);
    // textChanged also fires when refresh() fills a field; the model's setters ignore a text they
    // already hold, so no loop arises.
    connect(m_username, &QLineEdit::textChanged, m_model, &WexaRegistrationModel::setUsername);
    connect(m_password, &QLineEdit::textChanged, m_model, &WexaRegistrationModel::setPassword);
    connect(m_confirm, &QLineEdit::textChanged, m_model, &WexaRegistrationModel::setConfirmPassword);
    layout->addWidget(m_username);
    layout->addWidget(m_password);
    layout->addWidget(m_confirm);
    // Tab walks the screen top to bottom: the mode picker, then the fields.
    QWidget::setTabOrder(m_username, m_password);
    QWidget::setTabOrder(m_password, m_confirm);

    m_note = secondaryText(
        QStringLiteral("No email, phone, or internet connection is needed to create this local account."), true,
        column);
    m_note->setObjectName(QStringLiteral("noEmailNote"));
    layout->addWidget(m_note);

    // The form's main button: Return in any field presses it (below).
    m_primary = new QPushButton(column);
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    m_primary->setAutoDefault(false);
    m_primary->setMinimumHeight(Metrics::primaryHeight);
    QFont primaryFont = m_primary->font();
    primaryFont.setBold(true);
    m_primary->setFont(primaryFont);
    const Theme theme = Theme::of(this);
    // %1 is the accent, %2 the accent for the pressed state, with its brightness divided by 1.2,
    // and %3 the text on it.
    m_primary->setStyleSheet(
        QStringLiteral("QPushButton { color: %3; background: %1; border: none; border-radius: 8px; padding: 0 16px; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:disabled { color: palette(mid); background: palette(button); }")
            .arg(theme.css(Theme::Role::Accent), Theme::css(theme.color(Theme::Role::Accent).darker(120)),
                 theme.css(Theme::Role::OnAccent)));
    // The result of submit() is not used here: a failed check puts its text in the store's
    // message, which returns through `changed`.
    connect(m_primary, &QPushButton::clicked, m_model, &WexaRegistrationModel::submit);
    // A disabled button (incomplete form, keyring busy) ignores the press.
    pressOnReturn(m_primary, {m_username, m_password, m_confirm});
    layout->addWidget(m_primary);

    m_message = new QLabel(column);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_message);

    layout->addWidget(secondaryText(
        QStringLiteral("Passwords are stored as a salted, slow hash in the system keyring. Shortcuts and attached "
                       "media stay on this computer in a profile named for your username."),
        true, column));

    connect(m_model, &WexaRegistrationModel::changed, this, &WexaRegistrationView::refresh);
    connect(m_model, &WexaRegistrationModel::succeeded, this, &WexaRegistrationView::succeeded);
    // The model emits nothing while it is built, so the first titles, visibility and enabled
    // states are set by this call.
    refresh();
    // A theme change brings no `changed` from the model, so the message colour has to follow the
    // theme separately.
    followTheme(m_message, [this](const Theme&) { showMessageColor(); });
}

QWidget* WexaRegistrationView::createBrandMark(const std::optional<QImage>& image, QWidget* parent) {
    auto* mark = new QLabel(parent);
    mark->setObjectName(QStringLiteral("brandMark"));
    mark->setAccessibleName(QStringLiteral("Nubo"));
    mark->setAlignment(Qt::AlignCenter);
    // Without a usable image the mark falls back to a lettered square further down.
    if (image && !image->isNull()) {
        const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
        // Scaled in physical pixels for a sharp result. At a ratio of 2 the frame is 232 by 156,
        // and an image of 464 by 156 shrinks to 232 by 78.
        QPixmap pixmap = QPixmap::fromImage(
            image->scaled(Metrics::brandImageFrame * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Tells Qt that those pixels are already dense: the 232 by 78 example takes 116 by 39 on
        // screen. Without it the pixmap would count as twice as large and overflow the frame.
        pixmap.setDevicePixelRatio(ratio);
        mark->setPixmap(pixmap);
        // The label keeps the full frame whatever the image's proportions, and the alignment set
        // above centres the image in it.
        mark->setFixedSize(Metrics::brandImageFrame);
        return mark;
    }
    mark->setText(QStringLiteral("N."));
    mark->setFixedSize(Metrics::monogramSide, Metrics::monogramSide);
    QFont font = mark->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.6);
    mark->setFont(font);
    const Theme theme = Theme::of(parent);
    // The first arg() fills %1 and %2 with the colours, and the second puts the number into the %3
    // that remains.
    mark->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; }")
                            .arg(theme.css(Theme::Role::OnAccent), theme.css(Theme::Role::Accent))
                            .arg(Metrics::monogramRadius));
    return mark;
}

QColor WexaRegistrationView::messageColor(bool success) const {
    return Theme::current().color(success ? Theme::Role::SuccessText : Theme::Role::WarningText);
}

void WexaRegistrationView::startAfresh() {
    // The model's `changed` runs refresh() within this call, so the fields are already empty when
    // the focus moves.
    m_model->startAfresh();
    m_username->setFocus();
}

// Typing starts in the username field. The screen is no focus proxy for it: Tab
// from the last control would then land there, past the mode picker above it.
void WexaRegistrationView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The reason is passed on, so the field reacts as if the focus had come to it directly, by Tab
    // or by a click.
    m_username->setFocus(event->reason());
}

// Runs after any change in the model, a single typed letter included, so each step must be
// harmless when nothing differs.
void WexaRegistrationView::refresh() {
    const bool creating = m_model->isCreating();
    m_title->setText(m_model->title());
    // The exclusive group refuses to uncheck its checked button. When switching to sign-in this
    // line therefore has no effect yet, and checking the other segment on the next line unchecks
    // this one.
    m_createMode->setChecked(creating);
    m_signInMode->setChecked(!creating);
    // Hiding does not clear the field: its text stays in the model and is there again when the
    // user switches back.
    m_confirm->setVisible(creating);
    m_note->setVisible(creating);
    // One field serves both modes, so the description tells assistive technology whether a new or
    // an existing password is wanted.
    m_password->setAccessibleDescription(creating ? QStringLiteral("New password") : QStringLiteral("Password"));
    // The model is the source of truth; a field only changes when it differs,
    // so typing never moves the cursor.
    const auto sync = [](QLineEdit* edit, const QString& text) {
        // setText() puts the cursor at the end, which would disturb someone typing in the middle
        // of the text.
        if (edit->text() != text) edit->setText(text);
    };
    sync(m_username, m_model->username());
    sync(m_password, m_model->password());
    sync(m_confirm, m_model->confirmPassword());
    const bool busy = m_model->isBusy();
    // Disabling moves the focus away; it comes back where it was once the
    // keyring answered. Noted before anything is disabled: the pressed button
    // goes first, and Qt would already have moved the keyboard on from it.
    if (busy && !m_focusBeforeBusy) m_focusBeforeBusy = focusWidget();
    m_primary->setText(m_model->primaryTitle());
    // canSubmit() already covers the busy state, which is why this button is not in the loop
    // below.
    m_primary->setEnabled(m_model->canSubmit());
    // The casts give the braced list one element type, as buttons and line edits have no common
    // type to deduce.
    for (QWidget* input : {static_cast<QWidget*>(m_createMode), static_cast<QWidget*>(m_signInMode),
                           static_cast<QWidget*>(m_username), static_cast<QWidget*>(m_password),
                           static_cast<QWidget*>(m_confirm)})
        input->setEnabled(!busy);
    if (busy) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        // Comes after the inputs are enabled again, since a disabled widget cannot take the focus.
        // If the remembered one is still disabled, the focus stays where Qt moved it.
        if (m_focusBeforeBusy && m_focusBeforeBusy->isEnabled()) m_focusBeforeBusy->setFocus();
        // Cleared so that the next busy period notes its own widget; while one lasts, the value
        // set at its start is kept through repeated refreshes.
        m_focusBeforeBusy = nullptr;
    }

    const QString message = m_model->message();
    showStatus(m_message, message);
    showMessageColor();
}

void WexaRegistrationView::showMessageColor() {
    // Changes one role in a copy of the label's palette, so its other colours stay. QLabel draws
    // plain text in WindowText.
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, messageColor(m_model->messageIsSuccess()));
    m_message->setPalette(palette);
}

}  // namespace nubo
