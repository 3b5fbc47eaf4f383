/*
 * Shows one card per input variable, with its name, type and sample value, and turns what the user
 * does on a card into edits of the shared builder state. Handlers never write to the widgets
 * directly: they call edit on the state, and refresh, connected to its changed signal, copies the
 * values back into the cards. Cards know their variable by position, so refresh builds them anew
 * whenever the number of variables changes and otherwise updates them in place.
 */
#include "builder/editor/BuilderVariablesStep.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderEditorWidgets.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "builder/editor/BuilderVariablesModel.h"
#include "builder/editor/FormulaOrderModel.h"
#include "ui/IsolatedText.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

using namespace builderEditorWidgets;
namespace model = builderVariables;

BuilderVariablesStep::BuilderVariablesStep(AIUtilityBuilderState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_cardsArea(new QWidget(this)), m_cards(new QVBoxLayout(m_cardsArea)),
      m_order(new QLabel(this)) {
    const auto theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    auto* title = heading(QStringLiteral("3 · Information · missing inputs"), 15, this);
    title->setToolTip(QStringLiteral("Information (Missing Variables): values not already available in collections. "
                                     "Nubo highlights fields to fill quickly; enter them once to use in formulas, the "
                                     "command, and template."));
    column->addWidget(title);
    column->addWidget(note(QStringLiteral("Add only the information missing from your saved collections. These are the "
                                          "values people will enter, calculate, or place in the template."),
                           this));
    m_cards->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_cardsArea);
    auto* add = m_add = new QPushButton(symbolIcon(QStringLiteral("plus.circle.fill"), theme.color(Theme::Role::OnAccent), 16),
                                QStringLiteral("Add variable"), this);
    add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 5px 12px; }")
                           .arg(theme.css(Theme::Role::Brand), theme.css(Theme::Role::OnAccent)));
    column->addWidget(add, 0, Qt::AlignLeft);
    m_order->setFont(monospaced(m_order->font()));
    m_order->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_order);

    // addVariable already has the signature that edit calls, so it is passed without a wrapping
    // lambda.
    connect(add, &QPushButton::clicked, this, [this] { m_state.edit(&model::addVariable); });
    connect(&m_state, &AIUtilityBuilderState::changed, this, &BuilderVariablesStep::refresh);
    // Fills the step from the current state at once, without waiting for the first changed signal.
    refresh();
}

// Creates the widgets and their handlers but leaves name, type and sample empty; refresh fills
// them in. The object names set here are the ones refresh searches for, so both places have to
// change together. The handlers capture the position, which stays right because a change in the
// number of variables replaces the cards.
QWidget* BuilderVariablesStep::buildCard(int position) {
    const auto theme = Theme::of(this);
    auto* card = new QFrame(m_cardsArea);
    // The style below selects by this name. A plain QFrame selector would also match the labels
    // inside the card, since QLabel derives from QFrame, and give them the border too.
    card->setObjectName(QStringLiteral("variableCard"));
    card->setStyleSheet(QStringLiteral("QFrame#variableCard { border: 1px solid %1; border-radius: 8px; }")
                            .arg(theme.css(Theme::Role::Separator)));
    auto* column = new QVBoxLayout(card);
    auto* line = new QHBoxLayout;
    auto* badge = new QLabel(QString::number(position + 1), card);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(22, 22);
    // A radius of 11 is half of the fixed 22 pixel side, which makes the badge a circle.
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 11px;")
                             .arg(theme.css(Theme::Role::Brand), theme.css(Theme::Role::OnAccent)));
    line->addWidget(badge);
    auto* name = new QLineEdit(card);
    name->setObjectName(QStringLiteral("variableName"));
    name->setPlaceholderText(QStringLiteral("Variable name"));
    name->setAccessibleName(QStringLiteral("Variable name %1").arg(position + 1));
    line->addWidget(name, 1);
    auto* type = new QComboBox(card);
    type->setObjectName(QStringLiteral("variableType"));
    type->setAccessibleName(QStringLiteral("Type"));
    type->addItems(variableTypeChoices);
    line->addWidget(type);
    auto* remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("removeVariable"));
    remove->setIcon(symbolIcon(QStringLiteral("trash"), theme.color(Theme::Role::Danger), 16));
    remove->setToolTip(QStringLiteral("Remove variable"));   // its accessible name follows the variable's, below
    remove->setAutoRaise(true);
    line->addWidget(remove);
    column->addLayout(line);
    auto* sample = new QLineEdit(card);
    sample->setObjectName(QStringLiteral("variableSample"));
    sample->setAccessibleName(QStringLiteral("Sample value %1").arg(position + 1));
    column->addWidget(sample);

    // textEdited reports the user's typing but not setText, so text put in by code does not come
    // back as another rename.
    connect(name, &QLineEdit::textEdited, this, [this, position](const QString& text) {
        m_state.edit([&](BuilderEditorValues& v) { model::renameVariable(v, position, text); });
    });
    // activated is sent for a choice by the user and not for setCurrentIndex, so refresh can set
    // the box without causing an edit. The choice is followed by persistConfiguration straight
    // away, which the typing handlers here do not call.
    connect(type, &QComboBox::activated, this, [this, position, type](int index) {
        const auto chosen = type->itemText(index);
        m_state.edit([&](BuilderEditorValues& v) { model::retypeVariable(v, position, chosen); });
        m_state.persistConfiguration();
    });
    connect(remove, &QToolButton::clicked, this, [this, position] {
        m_state.edit([&](BuilderEditorValues& v) { model::removeVariable(v, position); });
    });
    connect(sample, &QLineEdit::textEdited, this, [this, position](const QString& text) {
        // Samples are stored by name, not by position. The name is looked up at each keystroke,
        // because the variable may have been renamed since the card was built.
        const auto key = variableList(m_state.values()).value(position);
        m_state.edit([&](BuilderEditorValues& v) { v.inputValues.insert(key, text); });
    });
    return card;
}

// Runs on each state change, including those caused by typing in a card. Replacing the cards then
// would take the field away from under the cursor, so they are replaced only when the count
// differs.
void BuilderVariablesStep::refresh() {
    const auto& v = m_state.values();
    const auto names = variableList(v);
    // m_cardCount starts at -1, so the first call gets in here even when there are no variables.
    if (names.size() != m_cardCount) {
        m_cardCount = names.size();
        // Read before the cards are cleared, because afterwards the focused widget can no longer
        // be found in the layout.
        const int focused = focusedItem(m_cards);
        clearLayout(m_cards);
        for (int i = 0; i < names.size(); ++i) m_cards->addWidget(buildCard(i));
        if (focused >= 0) refocusItem(m_cards, focused, QStringLiteral("variableName"), m_add);
    }
    // Relies on the layout holding one card per name in the same order, which the rebuild above
    // ensures.
    for (int i = 0; i < names.size(); ++i) {
        auto* card = m_cards->itemAt(i)->widget();
        auto* name = card->findChild<QLineEdit*>(QStringLiteral("variableName"));
        // A name being typed keeps its blanks; the list trims them.
        if (!name->hasFocus() || name->text().trimmed() != names.at(i)) showText(name, names.at(i));
        // Each card's button says which variable it removes; an unnamed one goes by its place.
        const QString named = names.at(i).isEmpty() ? QString::number(i + 1) : names.at(i);
        card->findChild<QToolButton*>(QStringLiteral("removeVariable"))
            ->setAccessibleName(QStringLiteral("Remove variable ") + isolatedText(named));
        const auto type = model::variableType(v, i);
        // A stored type that is not among the choices gives index -1, and the box then shows no
        // selection.
        card->findChild<QComboBox*>(QStringLiteral("variableType"))->setCurrentIndex(variableTypeChoices.indexOf(type));
        auto* sample = card->findChild<QLineEdit*>(QStringLiteral("variableSample"));
        showText(sample, v.inputValues.value(names.at(i)));
        // The example appears while the sample is empty and follows the type, so switching to Date
        // turns it into "Example · 2026-11-05".
        sample->setPlaceholderText(model::exampleText(type));
    }
    // With no variables there is no order to show, so the line is hidden.
    m_order->setVisible(!names.isEmpty());
    m_order->setText(QStringLiteral("Variable order in your command · ") + shortcutKey(v));
}

}  // namespace nubo
