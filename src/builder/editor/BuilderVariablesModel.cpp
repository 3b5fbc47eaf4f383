/*
 * Edits a builder app's input variables and formula text inside a BuilderEditorValues that the
 * caller passes in; nothing is stored here. Names live in one comma-separated string, while types
 * sit in a separate list matched to them by position. The name edits split the string with
 * variableList, change the list and join it back. The formula half turns an insert button into a
 * line of text and resolves the rules over sample values for a preview. insertLine changes nothing
 * itself, so storing its line takes a following appendLine call.
 */
#include "builder/editor/BuilderVariablesModel.h"

#include "builder/commands/BuilderFormulas.h"
#include "builder/editor/FormulaOrderModel.h"

namespace nubo {
namespace builderVariables {

// The type list may be shorter than the name list, so a position without an entry, or a negative
// one, reads as "String".
QString variableType(const BuilderEditorValues& v, int position) {
    return position >= 0 && position < v.variableTypes.size() ? v.variableTypes.at(position) : QStringLiteral("String");
}

QString variableTypeDescription(const BuilderEditorValues& v) {
    QStringList parts;
    const auto names = variableList(v);
    for (int i = 0; i < names.size(); ++i) parts << names.at(i) + QStringLiteral(": ") + variableType(v, i);
    return parts.join(QStringLiteral(", "));
}

// A type without an entry here falls back to "text", so "Number" gives "Example · 12" and "String"
// gives "Example · text".
QString exampleText(const QString& type) {
    static const QHash<QString, QString> examples{
        {QStringLiteral("Number"), QStringLiteral("12")},
        {QStringLiteral("Currency"), QStringLiteral("25000")},
        {QStringLiteral("Date"), QStringLiteral("2026-11-05")},
        {QStringLiteral("Percentage"), QStringLiteral("18%")},
    };
    return QStringLiteral("Example · ") + examples.value(type, QStringLiteral("text"));
}

void addVariable(BuilderEditorValues& v) {
    auto names = variableList(v);
    // Numbered from the count before the addition: with two variables present the new one is
    // "Variable 3".
    names << QStringLiteral("Variable %1").arg(names.size() + 1);
    v.variableTypes << QStringLiteral("String");
    v.variableNames = names.join(QStringLiteral(", "));
}

void removeVariable(BuilderEditorValues& v, int position) {
    auto names = variableList(v);
    if (position < 0 || position >= names.size()) return;
    names.removeAt(position);
    // Checked separately from the names, since the type list can end before this position;
    // removing the entry moves the later types down along with their names.
    if (v.variableTypes.size() > position) v.variableTypes.removeAt(position);
    v.variableNames = names.join(QStringLiteral(", "));
}

// An out-of-range position changes no name, but the text is still rewritten in its normal form.
void renameVariable(BuilderEditorValues& v, int position, const QString& name) {
    auto names = variableList(v);
    if (position >= 0 && position < names.size()) names[position] = name;
    // The edited list has to be joined into the text first, because the variableList call below
    // parses that text again.
    v.variableNames = names.join(QStringLiteral(", "));
    // Stored in the normal form: a name typed with blanks around it, emptied or
    // ending in a comma leaves no padded or empty entry behind. The types stay
    // where they are.
    v.variableNames = variableList(v).join(QStringLiteral(", "));
}

// Fills any gap before the position with "String" so that the write is in range: position 2 on an
// empty list adds three entries, then replaces the third.
void retypeVariable(BuilderEditorValues& v, int position, const QString& type) {
    if (position < 0) return;
    while (v.variableTypes.size() <= position) v.variableTypes << QStringLiteral("String");
    v.variableTypes[position] = type;
}

}  // namespace builderVariables

namespace builderFormulas {

namespace {

// One button and the left side of the formula it writes. Among the quick inserts a null shape also
// has a meaning: insertLine then writes the 18% form in place of a second operand.
struct Insert {
    const char* button;
    const char* line;
    const char* shape;   // quick inserts: operator text; functions: nullptr
};

const Insert quick[] = {
    {"Add", "Sum", " + "}, {"Subtract", "Difference", " - "}, {"Multiply", "Product", " * "},
    {"Divide", "Quotient", " / "}, {"18% GST", "GST", nullptr},
};
const Insert functions[] = {
    {"SUM", "Sum", nullptr}, {"AVERAGE", "Average", nullptr}, {"MIN", "Minimum", nullptr},
    {"MAX", "Maximum", nullptr}, {"ROUND", "Rounded", nullptr}, {"MEDIAN", "Median", nullptr},
    {"ABS", "Absolute", nullptr},
};

}  // namespace

QStringList quickInserts() {
    QStringList buttons;
    for (const auto& insert : quick) buttons << QLatin1String(insert.button);
    return buttons;
}

QStringList functionInserts() {
    QStringList buttons;
    for (const auto& insert : functions) buttons << QLatin1String(insert.button);
    return buttons;
}

// Finds the button by its exact text, quick inserts first, and returns an empty string for an
// unknown one. With variables Price and Qty, "Add" gives "Sum = Price + Qty"; with none it gives
// "Sum = Amount + Value".
QString insertLine(const BuilderEditorValues& v, const QString& button) {
    const auto names = variableList(v);
    const auto a = names.value(0, QStringLiteral("Amount"));
    for (const auto& insert : quick) {
        if (button != QLatin1String(insert.button)) continue;
        const auto head = QLatin1String(insert.line) + QStringLiteral(" = ") + a;
        if (!insert.shape) return head + QStringLiteral(" * 18%");
        return head + QLatin1String(insert.shape) + names.value(1, QStringLiteral("Value"));
    }
    for (const auto& insert : functions) {
        if (button != QLatin1String(insert.button)) continue;
        // These two take a single value, so they use the first variable even when there are more.
        const bool single = button == QLatin1String("ROUND") || button == QLatin1String("ABS");
        // The other functions take at most the first two variables: for A, B and C, "SUM" gives
        // "Sum = SUM(A, B)". ROUND gets its digit count added below, as in "Rounded = ROUND(A,
        // 2)".
        const auto arguments = names.isEmpty() ? a : single ? names.first() : names.mid(0, 2).join(QStringLiteral(", "));
        return QLatin1String(insert.line) + QStringLiteral(" = ") + button + u'(' + arguments +
               (button == QLatin1String("ROUND") ? QStringLiteral(", 2") : QString()) + u')';
    }
    return {};
}

void appendLine(BuilderEditorValues& v, const QString& line) {
    v.formulaRules = v.formulaRules.isEmpty() ? line : v.formulaRules + u'\n' + line;
}

// Samples are looked up by variable name, and a missing or blank one counts as 20000, so the
// preview has a value for each variable before anything is typed.
QString formulaPreview(const BuilderEditorValues& v) {
    QMap<QString, QString> values;
    for (const auto& name : variableList(v)) {
        const auto sample = v.inputValues.value(name).trimmed();
        values.insert(name, sample.isEmpty() ? QStringLiteral("20000") : sample);
    }
    return resolveBuilderCalculations(v.formulaRules, values).summary;
}

}  // namespace builderFormulas
}  // namespace nubo
