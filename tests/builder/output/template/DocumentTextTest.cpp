/*
 * Checks that a document comes back as plain text, or as an empty string when it can't be read.
 * One table covers RTF, Word and text files, including misnamed, damaged and missing ones, so no
 * kind of failure needs separate handling by the caller. A second test checks the size limit by
 * counting reads as well as comparing the text.
 */
#include "builder/output/template/DocumentText.h"

#include "support/SizedFiles.h"
#include "support/TestFiles.h"
#include "support/ZipFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::test;

namespace {

QByteArray wordXml(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
           body + "</w:body></w:document>";
}

}  // namespace

TEST(DocumentText, ReadsEachKindByItsContent) {
    QTemporaryDir dir;
    // Escaped braces come out as literal ones, and the font table's name must not leak into the
    // text. The space after \b0 only ends the control word, so No and the full stop join as "No.".
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0 Invoice \\b No\\b0 .\\par Total: \\{\\{Amount\\}\\}}";
    // Runs in a paragraph join without a gap, a tab element becomes a tab, and a break or a new
    // paragraph becomes a line break. Text outside a paragraph is dropped.
    const QByteArray docBody = wordXml(
        "<w:p><w:r><w:t>Dear </w:t></w:r><w:r><w:t xml:space=\"preserve\">{{Client Name}},</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>Due</w:t><w:tab/><w:t>30 days</w:t><w:br/><w:t>Thank you</w:t></w:r></w:p>"
        "<w:sectPr><w:t>not a paragraph</w:t></w:sectPr>");
    writeZip(dir.filePath("letter.docx"), {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", docBody}});
    // A proper archive without the main document part gives no text.
    writeZip(dir.filePath("other.docx"), {{"word/other.xml", docBody}});
    // The byte order mark at the start must not show up in the result.
    writeFile(dir.filePath("note.txt"), "\xEF\xBB\xBFHello 👋\nSecond line");
    writeFile(dir.filePath("renamed.doc"), rtf);   // Word saves RTF under .doc, too
    writeFile(dir.filePath("invoice.rtf"), rtf);
    // The closing brace is missing, but the text read up to there is still returned.
    writeFile(dir.filePath("broken.rtf"), "{\\rtf1 Half");
    // The length is given because a plain C string would end at the zero byte, which is what makes
    // this file count as binary.
    writeFile(dir.filePath("binary.txt"), QByteArray("ab\0cd", 5));
    // A lone E9 byte is not valid UTF-8, and the file is refused instead of being read in a
    // guessed encoding.
    writeFile(dir.filePath("latin1.txt"), "Caf\xE9");
    writeFile(dir.filePath("junk.doc"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'));
    writeFile(dir.filePath("junk.docx"), "PK\x03\x04 not really a zip");

    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"invoice.rtf", "Invoice No.\nTotal: {{Amount}}"},
        {"renamed.doc", "Invoice No.\nTotal: {{Amount}}"},
        {"broken.rtf", "Half"},
        {"letter.docx", "Dear {{Client Name}},\nDue\t30 days\nThank you"},
        {"other.docx", ""},
        {"junk.docx", ""},
        {"junk.doc", ""},   // antiword refuses it, or is not installed
        {"note.txt", "Hello 👋\nSecond line"},
        {"binary.txt", ""},
        {"latin1.txt", ""},
        {"missing.rtf", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(documentText(dir.filePath(c.file)), QString::fromUtf8(c.text)) << c.file;
}

// A template larger than a template is not read; one at the limit is.
TEST(DocumentText, AFileOverTheLimitIsNotRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    for (const auto& c : sizesAround(largestDocument)) {
        SCOPED_TRACE(c.what);
        // Padded with spaces up to the wanted size. Everything is ASCII, so bytes and characters
        // are equal in number and the text's length can be compared with the file's.
        writeSized(path, "Dear {{Client Name}}", c, ' ');
        // Set up after the file is written and before it is read, so that only documentText's own
        // reads count.
        const CountedReads reads(path);
        const QString text = documentText(path);
        // An oversized file must be turned down without a single read; an empty result alone would
        // not show that.
        EXPECT_EQ(reads.count() > 0, !c.refused);
        EXPECT_EQ(text.size(), c.refused ? 0 : c.size);
        EXPECT_TRUE(c.refused || text.startsWith("Dear {{Client Name}}"));
    }
}
