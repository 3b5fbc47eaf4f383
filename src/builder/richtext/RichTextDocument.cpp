/*
 * Converts styled text between stored RichText runs and a live QTextDocument, in both directions.
 * Writing inserts one piece of text per run and leaves absent values unset; reading walks blocks
 * and fragments and fills unset sizes and families from the document's default font. That font
 * therefore has to be in place before a document is read, or the stored runs carry the wrong size
 * and family.
 */
#include "builder/richtext/RichTextDocument.h"

#include <QBrush>
#include <QFontDatabase>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace nubo {

namespace {

constexpr double defaultPointSize = 14;

// May return an empty string, when a fragment holds nothing but embedded objects.
QString withoutObjects(QString text) {
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

// With no family set the list is empty and so is the result, which richTextFormat() takes as its
// cue to use the default font's family.
QString firstFamily(const QTextCharFormat& format) {
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

}  // namespace

QFont defaultTemplateFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(defaultPointSize);
    return font;
}

QTextCharFormat charFormat(const RichTextFormat& format) {
    QTextCharFormat result;
    if (format.bold) result.setFontWeight(QFont::Bold);
    if (format.italic) result.setFontItalic(true);
    if (format.underline) result.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    // A size of zero or less counts as absent, so such a run draws at the document's default size.
    if (format.size && *format.size > 0) result.setFontPointSize(*format.size);
    if (format.color) result.setForeground(QColor(format.color->red, format.color->green, format.color->blue));
    if (!format.family.isEmpty()) result.setFontFamilies(QStringList{format.family});
    return result;
}

RichTextFormat richTextFormat(const QTextCharFormat& format, const QFont& defaultFont) {
    RichTextFormat result;
    // The property is tested, not just the value, so that text explicitly set to normal weight
    // stays normal over a bold default font. Anything from DemiBold up is stored as plain bold,
    // and charFormat() later draws it as Bold.
    result.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::DemiBold
                                                               : defaultFont.weight() >= QFont::DemiBold;
    result.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : defaultFont.italic();
    result.underline = format.fontUnderline();
    // An unset size reads as 0 and falls through to the default: with a 14-point default font, the
    // result is 14.
    const double size = format.fontPointSize();
    if (size > 0) result.size = size;
    else if (defaultFont.pointSizeF() > 0) result.size = defaultFont.pointSizeF();
    const QBrush brush = format.foreground();
    if (format.hasProperty(QTextFormat::ForegroundBrush) && brush.style() != Qt::NoBrush) {
        // Only red, green and blue are kept; transparency is dropped.
        const QColor color = brush.color().toRgb();
        result.color = RichTextColor{color.red(), color.green(), color.blue()};
    }
    result.family = firstFamily(format);
    if (result.family.isEmpty()) result.family = defaultFont.family();
    return result;
}

void setDocumentRichText(QTextDocument& document, const RichText& text) {
    const QFont defaultFont = document.defaultFont();
    document.clear();
    document.setDefaultFont(defaultFont);
    QTextCursor cursor(&document);
    // One edit block makes all the insertions a single change to the document.
    cursor.beginEditBlock();
    // QTextCursor turns "\n" into a new paragraph and keeps U+2028 as a line break.
    for (const RichTextRun& run : text.runs()) cursor.insertText(run.text, charFormat(run.format));
    cursor.endEditBlock();
}

RichText richTextFromDocument(const QTextDocument& document) {
    const QFont defaultFont = document.defaultFont();
    // A document shares a few formats among many fragments: each is converted
    // once, which keeps the write-back after a keystroke cheap in long templates.
    QHash<int, RichTextFormat> formats;
    // The returned reference points into the hash and holds only until the next insertion, so each
    // caller hands it straight to append().
    auto formatOf = [&](int index, const QTextCharFormat& format) -> const RichTextFormat& {
        auto found = formats.find(index);
        if (found == formats.end()) found = formats.insert(index, richTextFormat(format, defaultFont));
        return *found;
    };
    RichText text;
    // Two blocks holding "a" and "b" give "a\nb": the first block gets no break before it.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The paragraph end before a block carries that block's own format,
        // as the RTF reader gives "\par" the format in force where it stands.
        if (block != document.begin())
            text.append(QStringLiteral("\n"), formatOf(block.charFormatIndex(), block.charFormat()));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                text.append(withoutObjects(fragment.text()),
                            formatOf(fragment.charFormatIndex(), fragment.charFormat()));
        }
    }
    return text;
}

QString templatePlainText(const QTextDocument& document) { return richTextFromDocument(document).plainText(); }

}  // namespace nubo
