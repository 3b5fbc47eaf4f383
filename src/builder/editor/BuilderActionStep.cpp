/*
 * Lets the user pick an existing action or describe a new one, and keeps the fields in step with
 * the AIUtilityBuilderState. Picking, typing and dictating go into the state through edit(), and
 * refresh() writes the values back into the widgets after changed(). Adding an action is decided
 * by the state's createActionFromPrompt(); the host is then told to select or create the app. The
 * host's callbacks may be unset, so each is tested before it is called.
 */
#include "builder/editor/BuilderActionStep.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderAppStore.h"
#include "builder/editor/BuilderEditorWidgets.h"
#include "speech/VoiceDictationButton.h"
#include "ui/ElidedComboBox.h"
#include "ui/ReturnPresses.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

using namespace builderEditorWidgets;

namespace {

// The action picker's room before a long app name is cut short with "…".
constexpr int pickerCharacters = 16;
// In pixels, unlike the limit above. The picker shares its row evenly with the name field and is
// not squeezed below this.
constexpr int pickerMinimumWidth = 160;

}  // namespace

// The handlers listen to activated and textEdited, which fire for the user's own actions and not
// for changes made by code. With textChanged or currentIndexChanged, refresh() would feed its own
// writes back into edit().
BuilderActionStep::BuilderActionStep(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent)
    : QWidget(parent), m_state(state), m_host(host), m_picker(new ElidedComboBox(pickerCharacters, this)),
      m_newName(new QLineEdit(this)), m_details(new QLineEdit(this)),
      m_add(new QPushButton(QStringLiteral("Add action"), this)), m_prefix(new QLineEdit(this)) {
    const auto theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    auto* title = heading(QStringLiteral("Step 1 · Action"), 15, this);
    title->setToolTip(QStringLiteral("Action (Prompt): choose an AI task or one-tap command that does the work. "
                                     "This is the purpose of your app."));
    column->addWidget(title);

    auto* pickRow = new QHBoxLayout;
    auto* bolt = new QLabel(this);
    bolt->setPixmap(symbolIcon(QStringLiteral("bolt.circle.fill"), theme.color(Theme::Role::BrandInk), 20).pixmap(20));
    pickRow->addWidget(bolt);
    pickRow->addWidget(new QLabel(QStringLiteral("Action"), this));
    m_picker->setAccessibleName(QStringLiteral("Action"));
    m_picker->setMinimumWidth(pickerMinimumWidth);
    pickRow->addWidget(m_picker, 1);
    pickRow->addWidget(new QLabel(QStringLiteral("or"), this));
    m_newName->setPlaceholderText(QStringLiteral("Name a new action"));
    m_newName->setAccessibleName(QStringLiteral("Name a new action"));
    pickRow->addWidget(m_newName, 1);
    column->addLayout(pickRow);

    auto* createRow = new QHBoxLayout;
    m_details->setPlaceholderText(QStringLiteral("What should this action do? (optional details)"));
    m_details->setAccessibleName(m_details->placeholderText());
    createRow->addWidget(m_details, 1);
    auto* dictation = new VoiceDictationButton(this);
    createRow->addWidget(dictation);
    m_add->setIcon(symbolIcon(QStringLiteral("plus.circle.fill"), theme.color(Theme::Role::OnAccent), 16));
    // The disabled colour matters because refresh() disables the button while the name is blank.
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 5px 12px; }"
                                        "QPushButton:disabled { background: %3; }")
                             .arg(theme.css(Theme::Role::Brand), theme.css(Theme::Role::OnAccent),
                                  theme.css(Theme::Role::Separator)));
    createRow->addWidget(m_add);
    column->addLayout(createRow);

    m_prefix->setPlaceholderText(QStringLiteral("Action code (e.g. invoice)"));
    m_prefix->setAccessibleName(QStringLiteral("Action code"));
    column->addWidget(m_prefix);
    column->addWidget(note(QStringLiteral("The Action says what to do. Pick saved shortcut content in Collection, add "
                                          "missing Information, then define calculations and the final Template."),
                           this));

    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        // Copied before the edit, since the refresh that follows a change may clear and refill the
        // picker.
        const auto chosen = m_picker->itemText(index);
        m_state.edit([&](BuilderEditorValues& v) { v.actionSelection = chosen; });
        // Choosing the app that is already open records the choice but does not ask the host to
        // switch.
        if (chosen != m_state.name() && m_host.onSelectAction) m_host.onSelectAction(chosen);
    });
    connect(m_newName, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.edit([&](BuilderEditorValues& v) { v.newActionName = text; }); });
    connect(m_details, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.edit([&](BuilderEditorValues& v) { v.newActionPrompt = text; }); });
    // Dictated text is added to what is there, with a space between: "Send" and then "by mail"
    // gives "Send by mail". An empty field takes the text without a leading space.
    connect(dictation, &VoiceDictationButton::transcript, this, [this](const QString& text) {
        m_state.edit([&](BuilderEditorValues& v) {
            v.newActionPrompt = v.newActionPrompt.isEmpty() ? text : v.newActionPrompt + u' ' + text;
        });
    });
    connect(m_add, &QPushButton::clicked, this, &BuilderActionStep::addAction);
    pressOnReturn(m_add, {m_newName, m_details});
    connect(m_prefix, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.edit([&](BuilderEditorValues& v) { v.shortcutPrefix = text; }); });
    connect(&m_state, &AIUtilityBuilderState::changed, this, &BuilderActionStep::refresh);
    refresh();
}

// The current app comes first, even when the host does not list it, and is not repeated. With
// current "B", the actions "A", "Collection Builder" and "B" give "B", "A". The builder's own
// entry is dropped from the listed actions but stays if it is the current one.
QStringList BuilderActionStep::pickerEntries(const QString& current, const QStringList& actions) {
    QStringList entries{current};
    for (const auto& action : actions)
        if (action != QLatin1String("Collection Builder") && action != current) entries << action;
    return entries;
}

// The list is read before the app is created, because a later one might already hold the new name.
// Whether the returned name was in that earlier list tells an existing app, which is selected,
// from a new one, which is announced as created. The name comes back trimmed, so it is that form
// which is compared.
void BuilderActionStep::addAction() {
    const auto listed = m_host.actions ? m_host.actions() : QStringList();
    const auto created = m_state.createActionFromPrompt(listed);
    // No app was created; the state has already set a status with the reason.
    if (!created) return;
    if (listed.contains(*created)) {
        if (m_host.onSelectAction) m_host.onSelectAction(*created);
    } else if (m_host.onCreateAction) {
        m_host.onCreateAction(*created);
    }
}

// Runs on each change of the state, so also while the user types in these fields.
void BuilderActionStep::refresh() {
    const auto& v = m_state.values();
    const auto entries = pickerEntries(m_state.name(), m_host.actions ? m_host.actions() : QStringList());
    QStringList shown;
    for (int i = 0; i < m_picker->count(); ++i) shown << m_picker->itemText(i);
    // Refilled only when the entries differ, as clearing the picker at each keystroke would
    // disturb a list the user has open. The selection is set again afterwards in either case,
    // because clear() loses it; a choice that is not listed gives index -1, which shows nothing.
    if (shown != entries) {
        m_picker->clear();
        m_picker->addItems(entries);
    }
    // The picker shows no entry until the user chooses one.
    m_picker->setCurrentIndex(entries.indexOf(v.actionSelection));
    showText(m_newName, v.newActionName);
    showText(m_details, v.newActionPrompt);
    showText(m_prefix, v.shortcutPrefix);
    // A name of spaces alone counts as blank, in line with the trimming done when the action is
    // created.
    m_add->setEnabled(!v.newActionName.trimmed().isEmpty());
}

}  // namespace nubo
