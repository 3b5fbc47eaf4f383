#pragma once

#include "builder/editor/BuilderEditorValues.h"

namespace nubo {

// The app's input variables (names and types tied by position) and the
// formula step's inserts and live result.
namespace builderVariables {

QString variableType(const BuilderEditorValues& values, int position);
QString variableTypeDescription(const BuilderEditorValues& values);
// "Example · 12" for a Number, and so on; "Example · text" for any other type.
QString exampleText(const QString& type);
void addVariable(BuilderEditorValues& values);
void removeVariable(BuilderEditorValues& values, int position);
void renameVariable(BuilderEditorValues& values, int position, const QString& name);
void retypeVariable(BuilderEditorValues& values, int position, const QString& type);

}  // namespace builderVariables

namespace builderFormulas {

// The quick inserts ("Add" ... "18% GST") and function inserts ("SUM" ... "ABS").
QStringList quickInserts();
QStringList functionInserts();
// The line an insert button appends, built from the first variables.
QString insertLine(const BuilderEditorValues& values, const QString& button);
void appendLine(BuilderEditorValues& values, const QString& line);
inline const QString gstExample = QStringLiteral("GST = Amount * 18%\nTotal = Amount + GST");
// The live example result: the formulas over the sample values (20000 where none).
QString formulaPreview(const BuilderEditorValues& values);

}  // namespace builderFormulas
}  // namespace nubo
