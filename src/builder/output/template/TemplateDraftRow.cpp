/*
 * Shows the heading and button that start a draft, and mirrors the editor state in that button. A
 * click hands the state to generateTemplateWithAI, whose edits to templateBusy come back through
 * the changed signal to refresh(), so the row keeps no busy flag of its own.
 */
#include "builder/output/template/TemplateDraftRow.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/output/template/TemplateDrafting.h"
#include "ui/SheetLook.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace nubo {

namespace {

constexpr int headlinePointSize = 13;
constexpr int symbolSize = 16;

}  // namespace

TemplateDraftRow::TemplateDraftRow(AIUtilityBuilderState& state, const BuilderEditorHost&, QWidget* parent)
    : QWidget(parent), m_state(state) {
    const Theme theme = Theme::of(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(symbolIcon(QStringLiteral("sparkles"), theme.color(Theme::Role::BrandInk), symbolSize).pixmap(symbolSize));
    auto* heading = new QLabel(QStringLiteral("AI draft and editable template"), this);
    heading->setWordWrap(true);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSize(headlinePointSize);
    heading->setFont(font);
    row->addWidget(symbol);
    // The stretch of 1 gives the heading the spare width, which keeps the button at the far end of
    // the row.
    row->addWidget(heading, 1);
    m_draft = new QPushButton(this);
    m_draft->setIcon(symbolIcon(QStringLiteral("sparkles"), theme.color(Theme::Role::OnAccent), symbolSize));
    m_draft->setStyleSheet(prominentButtonStyle(this));
    row->addWidget(m_draft);
    connect(m_draft, &QPushButton::clicked, this, [this] { templateDrafting::generateTemplateWithAI(m_state); });
    connect(&m_state, &AIUtilityBuilderState::changed, this, &TemplateDraftRow::refresh);
    // The signal only reports later changes; without this first call the button would start with
    // no text.
    refresh();
}

void TemplateDraftRow::refresh() {
    const auto& v = m_state.values();
    m_draft->setText(v.templateBusy ? QStringLiteral("Drafting…") : QStringLiteral("Draft with AI"));
    // generateTemplateWithAI also stops on an empty key, but does not test templateBusy itself, so
    // this disabled state is what holds back a second click during a draft.
    m_draft->setEnabled(!v.templateBusy && !v.apiKey.isEmpty());
}

}  // namespace nubo
