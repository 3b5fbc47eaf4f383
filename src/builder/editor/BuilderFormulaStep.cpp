/*
 * Builds the formula page and keeps its widgets in step with the shared builder state. Input from
 * the user is written through m_state.edit, and the state's changed signal runs refresh, which
 * copies the values back into the widgets, so edits made elsewhere show up here as well. Filling a
 * widget can itself emit a change signal. The loop is stopped by comparing the text before writing
 * it, in both directions, and by setChecked staying silent when nothing changes.
 */
#include "builder/editor/BuilderFormulaStep.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderEditorWidgets.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "builder/editor/BuilderVariablesModel.h"
#include "builder/editor/FormulaBlockEditor.h"
#include "ui/SidewaysWheel.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

using namespace builderEditorWidgets;
namespace formulas = builderFormulas;

namespace {

// The formula field may take a height between these two; longer text scrolls inside it instead of
// pushing the result and preview down the page.
constexpr int rulesMinimumHeight = 100;
constexpr int rulesMaximumHeight = 150;

}  // namespace

// Members are initialised in the order the header declares them, so m_resultBox must stay declared
// before m_result, which takes it as parent. The state is kept by reference and has to outlive
// this widget.
BuilderFormulaStep::BuilderFormulaStep(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent)
    : QWidget(parent), m_state(state), m_rules(new QPlainTextEdit(this)), m_resultBox(new QFrame(this)),
      m_result(new QLabel(m_resultBox)), m_advanced(new QToolButton(this)),
      m_blocks(new FormulaBlockEditor(state, host, this)), m_command(new QLabel(this)) {
    const auto theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    auto* title = heading(QStringLiteral("4 · Formula"), 15, this);
    title->setToolTip(QStringLiteral("Formula: instant calculations from variables and collection values—tax, margins, "
                                     "totals, ROI, calories, and more. Preview the result immediately; common "
                                     "spreadsheet functions are available."));
    column->addWidget(title);
    column->addWidget(note(QStringLiteral("Add fixed calculated values for your template. Use + − × ÷, percentages, "
                                          "parentheses, or common spreadsheet functions."),
                           this));
    // Makes one strip of insert buttons and adds it to the column. The lambda captures the
    // constructor's locals by reference, which is fine only because it is called right here and
    // never stored.
    const auto insertRow = [&](const QStringList& buttons, bool prominent) {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        for (const auto& label : buttons) {
            auto* button = new QPushButton(label, holder);
            if (prominent)
                button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 5px; padding: 3px 9px; }")
                                          .arg(theme.css(Theme::Role::Brand), theme.css(Theme::Role::OnAccent)));
            // The label is captured by copy, since the list it came from is gone by the time of a
            // click. The line is worked out from the values at that moment, not from those at
            // construction.
            connect(button, &QPushButton::clicked, this, [this, label] {
                m_state.edit([&](BuilderEditorValues& v) { formulas::appendLine(v, formulas::insertLine(v, label)); });
            });
            row->addWidget(button);
        }
        row->addStretch(1);
        auto* scroll = new QScrollArea(this);
        // The scroll area takes ownership of the holder, which was created without a parent.
        scroll->setWidget(holder);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With both scroll bars hidden, the wheel is what lets a mouse user reach buttons beyond
        // the edge of a narrow window.
        scrollSidewaysWithWheel(scroll);
        // Measured after the buttons are in, because the size hint depends on them. Without a
        // fixed height the scroll area would claim vertical space of its own in the column.
        scroll->setFixedHeight(holder->sizeHint().height());
        column->addWidget(scroll);
    };
    insertRow(formulas::quickInserts(), true);
    insertRow(formulas::functionInserts(), false);

    m_rules->setAccessibleName(QStringLiteral("Formula lines"));
    m_rules->setFont(monospaced(m_rules->font()));
    m_rules->setMinimumHeight(rulesMinimumHeight);
    m_rules->setMaximumHeight(rulesMaximumHeight);
    column->addWidget(m_rules);
    auto* examples = note(QStringLiteral("Examples: GST = Amount * 18%  ·  Total = Amount + GST  ·  Discounted = Amount * "
                                         "(1 - Discount%)  ·  Mean = AVERAGE(Amount, Tax)"),
                          this);
    auto small = examples->font();
    small.setPointSize(9);
    examples->setFont(small);
    column->addWidget(examples);
    auto* gstRow = new QHBoxLayout;
    auto* gst = new QPushButton(symbolIcon(QStringLiteral("percent"), theme.color(Theme::Role::BrandInk), 14),
                                QStringLiteral("Insert GST + total"), this);
    // This replaces all the formula lines with the example, whereas the insert buttons above hand
    // a single line to appendLine.
    connect(gst, &QPushButton::clicked, this,
            [this] { m_state.edit([](BuilderEditorValues& v) { v.formulaRules = formulas::gstExample; }); });
    gstRow->addWidget(gst);
    gstRow->addStretch(1);
    gstRow->addWidget(note(QStringLiteral("Calculated on this computer · no AI required"), this));
    column->addLayout(gstRow);

    auto* resultColumn = new QVBoxLayout(m_resultBox);
    resultColumn->addWidget(heading(QStringLiteral("Live example result"), 9, m_resultBox));
    auto bold = m_result->font();
    bold.setBold(true);
    m_result->setFont(bold);
    m_result->setWordWrap(true);
    m_result->setAccessibleName(QStringLiteral("Live example result"));
    auto* resultRow = new QHBoxLayout;
    auto* equal = new QLabel(m_resultBox);
    equal->setPixmap(symbolIcon(QStringLiteral("equal.circle.fill"), theme.color(Theme::Role::BrandInk), 16).pixmap(16));
    resultRow->addWidget(equal);
    resultRow->addWidget(m_result, 1);
    resultColumn->addLayout(resultRow);
    m_resultBox->setObjectName(QStringLiteral("liveResult"));
    // The style is tied to the object name because QLabel is itself a QFrame: a plain QFrame rule
    // would paint the background and corners on the labels inside the box too.
    m_resultBox->setStyleSheet(QStringLiteral("QFrame#liveResult { background: %1; border-radius: 8px; }")
                                   .arg(theme.css(theme.color(Theme::Role::Brand, 0.06))));
    column->addWidget(m_resultBox);

    m_advanced->setText(QStringLiteral("Advanced · command field order"));
    m_advanced->setCheckable(true);
    m_advanced->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_advanced->setAutoRaise(true);
    column->addWidget(m_advanced);
    m_blocks->setVisible(false);
    column->addWidget(m_blocks);

    auto* preview = new QFrame(this);
    auto* previewColumn = new QVBoxLayout(preview);
    previewColumn->addWidget(heading(QStringLiteral("Command preview"), 11, preview));
    auto* commandRow = new QHBoxLayout;
    auto commandFont = monospaced(m_command->font());
    commandFont.setBold(true);
    m_command->setFont(commandFont);
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_command->setAccessibleName(QStringLiteral("Command preview"));
    // m_command was created with the page as its parent; it moves into the preview frame when this
    // row is added to previewColumn.
    commandRow->addWidget(m_command, 1);
    auto* copy = new QPushButton(QStringLiteral("Copy"), preview);
    connect(copy, &QPushButton::clicked, this, &BuilderFormulaStep::copyCommand);
    commandRow->addWidget(copy);
    previewColumn->addLayout(commandRow);
    column->addWidget(preview);

    // When refresh fills the field, the text already equals the state and no edit follows. When
    // the user types, the text differs, the state is updated, and the refresh after it finds the
    // field equal and leaves the cursor alone.
    connect(m_rules, &QPlainTextEdit::textChanged, this, [this] {
        const auto text = m_rules->toPlainText();
        if (text != m_state.values().formulaRules)
            m_state.edit([&](BuilderEditorValues& v) { v.formulaRules = text; });
    });
    // If the flag was changed elsewhere, setChecked in refresh fires this too. It then writes the
    // value the state already holds, and a further refresh finds the button in place, so the
    // exchange ends there.
    connect(m_advanced, &QToolButton::toggled, this, [this](bool open) {
        m_state.edit([&](BuilderEditorValues& v) { v.showAdvancedFormula = open; });
    });
    connect(&m_state, &AIUtilityBuilderState::changed, this, &BuilderFormulaStep::refresh);
    // The first fill comes last because it touches widgets and handlers set up throughout the
    // constructor.
    refresh();
}

// Builds the text from the state in the same way as refresh does for the label, so both agree: the
// key invoice-maker-2500 is copied as \invoice-maker-2500.
void BuilderFormulaStep::copyCommand() {
    auto* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(u'\\' + shortcutKey(m_state.values()));
    m_state.setStatus(QStringLiteral("Shortcut copied."));
}

void BuilderFormulaStep::refresh() {
    const auto& v = m_state.values();
    showText(m_rules, v.formulaRules);
    const auto result = formulas::formulaPreview(v);
    // An empty preview hides the whole box, heading included, rather than showing a blank result.
    m_resultBox->setVisible(!result.isEmpty());
    m_result->setText(result);
    // The labels are named for what they show; a screen reader reads their value from the description.
    m_result->setAccessibleDescription(result);
    m_advanced->setChecked(v.showAdvancedFormula);
    m_advanced->setArrowType(v.showAdvancedFormula ? Qt::DownArrow : Qt::RightArrow);
    m_blocks->setVisible(v.showAdvancedFormula);
    m_command->setText(u'\\' + shortcutKey(v));
    m_command->setAccessibleDescription(m_command->text());
}

}  // namespace nubo
