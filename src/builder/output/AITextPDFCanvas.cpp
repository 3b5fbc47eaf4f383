#include "builder/output/AITextPDFCanvas.h"

#include "builder/richtext/RichTextDocument.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>

namespace nubo {

namespace {

constexpr double marginPoints = 54;
constexpr double titlePoints = 22;

}  // namespace

QByteArray AITextPDFCanvas::makePDF(const QString& title, const QString& text, const QString& /*assetPath*/,
                                    const QString& /*templateStyle*/, const QString& /*details*/, double fontSize,
                                    bool bold, bool italic, bool underline, const QString& /*fontColor*/,
                                    const std::optional<RichText>& richText) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                     QMarginsF(marginPoints, marginPoints, marginPoints, marginPoints),
                                     QPageLayout::Point));

    QTextDocument document;
    QFont base = defaultTemplateFont();
    base.setPointSizeF(fontSize > 0 ? fontSize : 11);
    document.setDefaultFont(base);
    QTextCursor cursor(&document);
    QTextCharFormat heading;
    heading.setFontPointSize(titlePoints);
    heading.setFontWeight(QFont::Bold);
    cursor.insertText(title, heading);
    cursor.insertBlock();
    if (richText) {
        for (const RichTextRun& run : richText->runs()) {
            QString part = run.text;
            cursor.insertText(part.replace(QChar(0x2028), u'\n'), charFormat(run.format));
        }
    } else {
        QTextCharFormat body;
        body.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        body.setFontItalic(italic);
        body.setFontUnderline(underline);
        cursor.insertText(text, body);
    }
    document.print(&writer);
    return data;
}

}  // namespace nubo
