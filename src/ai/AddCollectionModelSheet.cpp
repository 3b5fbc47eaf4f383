/*
 * Builds the dialog for a new model profile on top of AddModelSheetModel, which holds the values
 * and the rules. Typing goes from a field to the model, whose changed signal makes refresh() write
 * values, problem text and button state back to the widgets. save() hands the profile and key to
 * the m_onAdd callback and answered() takes its reply. Between the two m_waiting is set, which
 * blocks a second save.
 */
#include "ai/AddCollectionModelSheet.h"

#include "ai/APIKeyText.h"
#include "ai/AddModelSheetModel.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace nubo {

namespace {

struct Look {
    static constexpr int width = 500;
    static constexpr int inset = 24;
    static constexpr int spacing = 15;
};

// The placeholder doubles as the accessible name because these fields have no label beside them.
QLineEdit* field(const QString& placeholder, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder);
    return edit;
}

QLabel* secondary(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(parent).css(Theme::Role::SecondaryText)));
    return label;
}

// setText moves the cursor to the end, so writing back unchanged text would throw the user out of
// the middle of a word while typing.
void setIfDifferent(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

}  // namespace

AddCollectionModelSheet::AddCollectionModelSheet(OnAdd onAdd, QWidget* parent)
    : QDialog(parent), m_onAdd(std::move(onAdd)), m_model(new AddModelSheetModel(this)) {
    setWindowTitle(QStringLiteral("Add an AI model"));
    setFixedWidth(Look::width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Look::inset, Look::inset, Look::inset, Look::inset);
    layout->setSpacing(Look::spacing);

    auto* title = new QLabel(QStringLiteral("Add an AI model"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addWidget(secondary(QStringLiteral("Choose a provider’s API model or enter your own model ID. "
                                               "Keys are stored in the system keyring."), this));

    m_provider = new QComboBox(this);
    m_provider->setAccessibleName(QStringLiteral("Provider"));
    // Filled before the signal is connected below, so the model hears nothing of it. The first
    // entry must stay the model's default provider, or the box and the model would start out of
    // step.
    for (const auto& choice : AddModelSheetModel::providerChoices()) m_provider->addItem(choice.label, choice.value);
    auto* providerRow = new QHBoxLayout;
    providerRow->addWidget(new QLabel(QStringLiteral("Provider"), this));
    providerRow->addWidget(m_provider, 1);
    layout->addLayout(providerRow);

    m_name = field(QStringLiteral("Profile name · e.g. Grok 4.7"), this);
    m_modelID = field(QStringLiteral("Model ID"), this);
    m_baseURL = field(QStringLiteral("API base URL"), this);
    m_key = field(QStringLiteral("Provider API key"), this);
    m_key->setEchoMode(QLineEdit::Password);
    for (QLineEdit* edit : {m_name, m_modelID, m_baseURL, m_key}) layout->addWidget(edit);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(this).css(Theme::Role::WarningText)));
    // The line is reserved at the height of the longest message, so the fields
    // below never jump when a problem appears or goes.
    const int textWidth = Look::width - 2 * Look::inset;
    // The text area is 500 - 2 * 24 = 452 pixels wide. Each message is wrapped to that width and
    // the tallest result wins.
    int reserved = 0;
    for (const QString& message : AddModelSheetModel::problemMessages())
        reserved = std::max(reserved, m_problem->fontMetrics()
                                          .boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, message)
                                          .height());
    m_problem->setMinimumHeight(reserved);
    layout->addWidget(m_problem);
    layout->addWidget(secondary(QStringLiteral("API use may be chargeable. A different provider may require an "
                                               "OpenAI-compatible Responses API endpoint. Review provider pricing "
                                               "before use."), this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_save = new QPushButton(QStringLiteral("Save model"), this);
    m_save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    connect(m_provider, &QComboBox::currentIndexChanged, this,
            [this] { m_model->setProvider(m_provider->currentData().toString()); });
    // textEdited fires for the user's edits only, not for setText, so refresh() can write to the
    // fields without calling the setters again.
    connect(m_name, &QLineEdit::textEdited, m_model, &AddModelSheetModel::setDisplayName);
    connect(m_modelID, &QLineEdit::textEdited, m_model, &AddModelSheetModel::setModelID);
    connect(m_baseURL, &QLineEdit::textEdited, m_model, &AddModelSheetModel::setBaseURL);
    connect(m_key, &QLineEdit::textEdited, m_model, &AddModelSheetModel::setKey);
    connect(m_model, &AddModelSheetModel::changed, this, &AddCollectionModelSheet::refresh);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &AddCollectionModelSheet::save);
    // The model filled in its suggestions before changed was connected, so the first display has
    // to be asked for.
    refresh();
}

void AddCollectionModelSheet::refresh() {
    setIfDifferent(m_name, m_model->displayName());
    setIfDifferent(m_modelID, m_model->modelID());
    setIfDifferent(m_baseURL, m_model->baseURL());
    setIfDifferent(m_key, m_model->key());
    m_baseURL->setVisible(m_model->showsBaseURL());
    m_problem->setText(m_waiting ? keySavingText : m_model->problem());
    m_save->setEnabled(m_model->canSave() && !m_waiting);
    // Tall enough for every wrapped line at the fixed width; grows with the base URL field.
    const int height = layout()->totalHeightForWidth(Look::width);
    // The minimum follows the content both ways, but the window itself is only enlarged: hiding
    // the base URL field leaves it at its height.
    setMinimumHeight(height);
    if (this->height() < height) resize(Look::width, height);
}

void AddCollectionModelSheet::save() {
    if (!m_model->canSave() || m_waiting) return;
    if (!m_onAdd) return accept();
    // Set before the call because the callback may answer at once, and answered() ignores an
    // answer while this is false.
    m_waiting = true;
    // The answer may arrive after the dialog has been destroyed; the guarded pointer then turns it
    // into a no-op.
    const QPointer<AddCollectionModelSheet> self(this);
    m_onAdd(m_model->makeProfile(), m_model->key(), [self](const QString& failure) {
        if (self) self->answered(failure);
    });
    // Shows the saving text only if the answer is still pending. After an immediate failure a
    // refresh here would overwrite the message answered() has just set.
    if (self && m_waiting) refresh();
}

void AddCollectionModelSheet::answered(const QString& failure) {
    // Clears the flag and tests it in one step, so a second answer to the same save does nothing.
    if (!std::exchange(m_waiting, false)) return;
    if (failure.isEmpty()) return accept();
    // Everything typed stays for another try.
    refresh();
    // Must follow refresh(), which writes the model's own problem text into the same label. The
    // message stays until the next change refreshes it away.
    m_problem->setText(failure);
    m_problem->setVisible(true);
}

}  // namespace nubo
