#pragma once

#include "core/RichText.h"

#include <QFont>
#include <QString>
#include <QTextCharFormat>

class QTextDocument;

namespace nubo {

// Conversions between the stored form of styled text (RichText, which the RTF
// codec reads and writes) and the QTextDocument that editors and pages draw.

// The template editor's default and fallback font: the general system font at 14 points.
QFont defaultTemplateFont();

// The character format that draws `format`; absent values stay unset, so the
// document's default font fills them in.
QTextCharFormat charFormat(const RichTextFormat& format);
// The stored form of a fragment's format. Every run carries the font it is
// drawn in: a size or family the fragment leaves unset is `defaultFont`'s.
RichTextFormat richTextFormat(const QTextCharFormat& format, const QFont& defaultFont);

// Replaces the whole content of `document` with `text`: "\n" starts a
// paragraph, U+2028 breaks a line inside one, tabs stay tabs.
void setDocumentRichText(QTextDocument& document, const RichText& text);
// The styled text of the whole document, sizes and families resolved against
// its default font. Embedded objects (pasted images) are not text and are left out.
RichText richTextFromDocument(const QTextDocument& document);
// The document's plain text as the stored template has it: paragraph and line
// breaks as "\n", embedded objects left out; equal to the plain text of
// richTextFromDocument().
QString templatePlainText(const QTextDocument& document);

}  // namespace nubo
