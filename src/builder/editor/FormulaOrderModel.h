#pragma once

#include "builder/editor/BuilderEditorValues.h"

namespace nubo {

class Defaults;

namespace formulaBlocks {
inline const QString action = QStringLiteral("Action: ");
inline const QString collection = QStringLiteral("Collection: ");
inline const QString variable = QStringLiteral("Variable: ");
}  // namespace formulaBlocks

// The app's input variables: the names split at ",", trimmed, empties dropped.
QStringList variableList(const BuilderEditorValues& values);
// The default block list of the current settings, which is also the set of current blocks.
QStringList formulaTokens(const BuilderEditorValues& values);
// The stored order once loaded or saved, else the default blocks.
QStringList effectiveFormulaOrder(const BuilderEditorValues& values);

// The order of the command's values, stored per app because typed-command
// recognition reads the same list to lay out its slots.
namespace formulaOrder {
void load(BuilderEditorValues& values, const QString& app, Defaults& defaults);
// Drops blocks that are no longer current and appends new ones, then saves.
void bringInLine(BuilderEditorValues& values, const QString& app, Defaults& defaults);
void persist(BuilderEditorValues& values, const QString& app, Defaults& defaults);
// Moves the first of `blocks` to `index`; false when nothing moved.
bool move(BuilderEditorValues& values, const QString& app, Defaults& defaults, const QStringList& blocks, int index);
// Switches a Collection block to another collection (also in the chosen collections).
void replaceCollection(BuilderEditorValues& values, const QString& app, Defaults& defaults, int index,
                       const QString& collection);
void remove(BuilderEditorValues& values, const QString& app, Defaults& defaults, int index);
// Appends the dropped current blocks that the order lacks; false when none was taken.
bool appendDropped(BuilderEditorValues& values, const QString& app, Defaults& defaults, const QStringList& blocks);
void reset(BuilderEditorValues& values, const QString& app, Defaults& defaults);
}  // namespace formulaOrder

// A chip's label: "Action · inv", "Collection 1 · Customers", "Variable · Unit Price".
QString formulaBlockTitle(const BuilderEditorValues& values, const QString& block);

// One piece of the command layout preview and what it stands for.
struct FormulaPreviewPiece {
    enum class Kind { Label, Action, Separator, Collection, Variable, Output };
    Kind kind;
    QString text;
};
// "Command: \inv-<collection1>-<qty>-pdf" in coloured pieces.
QList<FormulaPreviewPiece> formulaCommandPreview(const BuilderEditorValues& values);
// "Formula · a = 1  |  b = 2", or empty while there are no formula lines.
QString formulaLinesPreview(const BuilderEditorValues& values);

}  // namespace nubo
