#pragma once

#include <QString>
#include <QStringList>

// Which {{token}} placeholders a builder app's template may hold: its inputs,
// its calculations, its numbered source collections, the details and
// collections tokens and the live date, time, clipboard and world-clock tokens.
namespace nubo {

// What the rules are measured against: the app's input names, its command
// slots in force and its formula lines.
struct TemplateTokenScope {
    QStringList variables;
    QStringList slotOrder;
    QString formulaRules;
};

// The live tokens every template may hold besides its own names, in order.
const QStringList& builtInTemplateTokens();

// Token names are compared by slug: lower case, everything but a-z and 0-9 removed.
QStringList allowedTemplateTokens(const TemplateTokenScope& scope);

// Allowed tokens stay as written; any other token becomes its words,
// capitalised ("{{due_date}}" -> "Due Date"). Then "[Name]" placeholders
// become "{{slug}}" for an input or a live token, and are removed otherwise.
QString restrictTemplateTokens(const QString& text, const TemplateTokenScope& scope);

// The inner texts, as written, of every token outside the allowed set, in
// text order and with repeats.
QStringList invalidTemplateTokens(const QString& text, const TemplateTokenScope& scope);

}  // namespace nubo
