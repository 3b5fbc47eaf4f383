#pragma once

#include "builder/editor/BuilderEditorValues.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

// The template design pane's own edits of the editor's values: the blocks its
// insert buttons append, the font sizes it offers and dictated brand details.
namespace templateDesign {

// The body font sizes offered, in points.
const QList<double>& fontSizes();

// A pipe table with one column per input ("| Detail | Value |" without inputs);
// the header names the inputs as typed, the row holds their tokens.
QString tableBlock(const QStringList& variables);
// "Accepted by" and "Date" lines around one "Name: {{token}}" line per input.
QString signatureBlock(const QStringList& variables);

// Appends a block to the end of the template text, never at the cursor. The
// rich template gets the block as unstyled text, so what the user formatted
// stays formatted; one that no longer matched the text goes: generation must
// not render it.
void appendToTemplate(BuilderEditorValues& values, const QString& block);
// A dictated phrase joins the brand details on a line of its own.
void appendDictatedDetails(BuilderEditorValues& values, const QString& transcript);

}  // namespace templateDesign
}  // namespace nubo
