/*
 * Checks that rich text keeps its characters and formatting on its way through RTF bytes and a
 * QTextDocument. Text goes out with rtf(), comes back with attributed(), enters a document with
 * setDocumentRichText() and is read again with richTextFromDocument(). Documents get the default
 * template font before they are filled, because runs with no size or family of their own take them
 * from it. Two tests start from bytes instead: RTF written elsewhere, and input that has to be
 * refused.
 */
#include "builder/richtext/RichTextDocument.h"
#include "builder/richtext/TemplateRichEditorController.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

RichTextFormat styled(bool bold, bool italic, bool underline, double size, const char* family,
                      std::optional<RichTextColor> color = std::nullopt) {
    RichTextFormat f;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    f.size = size;
    f.family = QString::fromLatin1(family);
    f.color = color;
    return f;
}

RichText throughDocument(const RichText& text) {
    QTextDocument document;
    document.setDefaultFont(defaultTemplateFont());
    setDocumentRichText(document, text);
    return richTextFromDocument(document);
}

}  // namespace

TEST(RichTextDocument, StyledTextSurvivesRtfAndTheDocument) {
    const RichTextFormat plain = styled(false, false, false, 14, "DejaVu Sans");
    // Each piece differs in format from the one before it, so the comparison also covers where
    // runs begin and end.
    RichText mixed;
    mixed.append(QStringLiteral("Dear "), plain);
    mixed.append(QStringLiteral("{{name}}"), styled(true, false, false, 14, "DejaVu Sans"));
    mixed.append(QStringLiteral(",\n"), plain);
    // RTF's \fs counts half-points, so 10.5 points is 21 there; whole sizes alone would not show a
    // lost half.
    mixed.append(QStringLiteral("slanted"), styled(false, true, true, 10.5, "DejaVu Serif"));
    mixed.append(QStringLiteral("\tbig red"), styled(true, true, false, 40, "DejaVu Sans", RichTextColor{200, 16, 0}));

    struct Case { const char* name; RichText text; };
    // U+2028 breaks a line inside a paragraph while \n ends one, so the two must stay distinct,
    // and \n\n must keep its empty paragraph. The last non-ASCII character lies beyond U+FFFF and
    // takes two UTF-16 units.
    const Case cases[] = {
        {"traits, size, colour, family", mixed},
        {"tab and line break", RichText(QStringLiteral("Total:\tdue\u2028now\n\nend"), plain)},
        {"non-ASCII", RichText(QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xB9 \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80"), plain)},
        {"empty", RichText()},
    };
    for (const Case& c : cases) {
        const auto rtf = TemplateRichEditorController::rtf(c.text);
        ASSERT_TRUE(rtf) << c.name;
        const auto read = TemplateRichEditorController::attributed(rtf);
        ASSERT_TRUE(read) << c.name;
        // One comparison covers both legs; the printed RTF helps tell whether the bytes or the
        // document lost something.
        EXPECT_EQ(throughDocument(*read), c.text) << c.name << "\n" << rtf->constData();
    }
}

TEST(RichTextDocument, SizesArePointsAndUnsetValuesAreTheDefaultFont) {
    RichTextFormat sized;
    sized.size = 22;
    RichText text(QStringLiteral("sized"), sized);
    text.append(QStringLiteral(" default"));

    QTextDocument document;
    document.setDefaultFont(defaultTemplateFont());
    setDocumentRichText(document, text);
    const QTextBlock block = document.begin();
    EXPECT_EQ(block.begin().fragment().charFormat().fontPointSize(), 22.0);

    const RichText back = richTextFromDocument(document);
    // The runs stay apart because their sizes differ: 22 as set, and 14 filled in from the default
    // font.
    ASSERT_EQ(back.runs().size(), 2);
    EXPECT_EQ(back.runs()[0].format.size, 22.0);
    EXPECT_EQ(back.runs()[1].format.size, 14.0);
    EXPECT_EQ(back.runs()[1].format.family, defaultTemplateFont().family());
    EXPECT_EQ(back.runs()[1].format.color, std::nullopt);   // the theme's text colour, not a stored one
}

TEST(RichTextDocument, ReadsWordProcessorRtf) {
    // What a word processor on another desktop writes for a template.
    const QByteArray fixture =
        "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2761\n"
        "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica-Bold;"
        "\\f1\\fnil\\fcharset0 NoSuchFamily-Regular;}\n"
        "{\\colortbl;\\red255\\green255\\blue255;\\red251\\green0\\blue7;}\n"
        "{\\*\\expandedcolortbl;;\\cssrgb\\c100000\\c0\\c0;}\n"
        "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400\\viewkind0\n"
        "\\pard\\tx720\\tx1440\\pardirnatural\\partightenfactor0\n\n"
        "\\f0\\b\\fs28 \\cf0 Invoice \\{\\{number\\}\\}\\\n"
        "\\f1\\b0\\fs40 \\cf2 Total:\\tab \\uc0\\u8377 500\\\n"
        "\\i caf\\'e9}";
    const auto read = TemplateRichEditorController::attributed(fixture);
    ASSERT_TRUE(read);
    QTextDocument document;
    document.setDefaultFont(defaultTemplateFont());
    setDocumentRichText(document, *read);
    EXPECT_EQ(templatePlainText(document).toStdString(),
              std::string("Invoice {{number}}\nTotal:\t\xE2\x82\xB9" "500\ncaf\xC3\xA9"));

    const RichText back = richTextFromDocument(document);
    // Gives the format of the first run holding the piece. A missing piece records a failure and
    // yields a default format, so the remaining checks still run.
    auto formatOf = [&](const char* piece) {
        for (const auto& run : back.runs())
            if (run.text.contains(QString::fromUtf8(piece))) return run.format;
        ADD_FAILURE() << piece;
        return RichTextFormat{};
    };
    EXPECT_TRUE(formatOf("Invoice").bold);
    // \fs28 is 28 half-points, so 14 points, and \fs40 below is 20. \cf0 is the automatic colour
    // and reads as unset, while \cf2 is the second colour listed after the table's empty first
    // entry.
    EXPECT_EQ(formatOf("Invoice").size, 14.0);
    EXPECT_EQ(formatOf("Invoice").color, std::nullopt);
    EXPECT_EQ(formatOf("Total").size, 20.0);
    EXPECT_EQ(formatOf("Total").color, (RichTextColor{251, 0, 7}));
    // A family this desktop lacks is drawn with a fallback but kept by name.
    EXPECT_EQ(formatOf("Total").family, QStringLiteral("NoSuchFamily-Regular"));
    EXPECT_TRUE(formatOf("caf").italic);
}

// Text without an RTF header is refused, not taken as plain text.
TEST(RichTextDocument, AbsentOrForeignBytesReadAsNothing) {
    EXPECT_FALSE(TemplateRichEditorController::attributed(std::nullopt));
    EXPECT_FALSE(TemplateRichEditorController::attributed(QByteArray("Dear {{name}}")));
    EXPECT_FALSE(TemplateRichEditorController::attributed(QByteArray()));
}
