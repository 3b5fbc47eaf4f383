/*
 * Pins down the CSV dialect in which shortcuts are imported and exported. Tables of input text and
 * expected rows drive the lenient parser and the reader that reports where an unclosed quote
 * began. The export test feeds its own output back through the parser, so writer and parser have
 * to agree on quoting. Turning file bytes into text is a separate step, checked last.
 */
#include "transfer/CsvTransfer.h"
#include "transfer/ShortcutCsv.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {

struct ParseCase {
    const char* name;
    QString text;
    QList<QStringList> rows;
};

}  // namespace

TEST(ShortcutCsv, ParsesQuotingLineBreaksAndBlankLines) {
    // A line with no characters gives no row, but a line of spaces gives one cell and a trailing
    // comma adds an empty one. Quotes may open and close in the middle of a cell: in ab"c,d"e the
    // comma is quoted, so the result is the single cell abc,de.
    const ParseCase cases[] = {
        {"empty text", "", {}},
        {"only line breaks", "\n\n", {}},
        {"CRLF between rows", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"lone CR ends a row", "a\rb", {{"a"}, {"b"}}},
        {"trailing comma", "a,", {{"a", ""}}},
        {"spaces are a cell", "   ", {{"   "}}},
        {"quoted comma and line break", "x,\"1,\n2\"\n", {{"x", "1,\n2"}}},
        {"doubled quote", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
        {"quote inside a cell", "ab\"c,d\"e", {{"abc,de"}}},
        {"empty quoted part", "a\"\"b", {{"ab"}}},
        {"unclosed quote runs to the end", "a,\"b\nc", {{"a", "b\nc"}}},
        {"ragged rows", "a\nb,c,d,e,f,g", {{"a"}, {"b", "c", "d", "e", "f", "g"}}},
        {"blank line in the middle", "a\n\nb\n", {{"a"}, {"b"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortcutCsv::parseCSV(c.text), c.rows) << c.name;
}

TEST(ShortcutCsv, AnImportStopsAtTheRowWhoseQuoteNeverClosesAndNamesItsLine) {
    struct Case {
        const char* name;
        QString text;
        QList<QStringList> rows;
        // Counted from 1, and 0 when all quotes close. It is the line where the open quote starts,
        // and line breaks inside earlier quoted cells count towards it.
        int line;
    };
    const Case cases[] = {
        {"closed quotes", "a,\"b\nc\"\nd,e", {{"a", "b\nc"}, {"d", "e"}}, 0},
        {"third line", "a,b\nc,d\n\"e,f\ng,h\n", {{"a", "b"}, {"c", "d"}}, 3},
        {"after a quoted line break", "a,\"1\n2\"\nb,\"x\nc,d", {{"a", "1\n2"}}, 3},
        {"CR LF counts once", "a,b\r\nc,d\r\ne,\"f", {{"a", "b"}, {"c", "d"}}, 3},
        {"lone CR", "a\rb\r\"c", {{"a"}, {"b"}}, 3},
        {"first line", "\"a,b\nc,d", {}, 1},
        {"a quote alone", "\"", {}, 1},
    };
    for (const Case& c : cases) {
        // Where parseCSV keeps the unclosed row, readCSV drops it with everything the quote
        // swallowed, and returns just the rows before it.
        const ShortcutCsv::Read read = ShortcutCsv::readCSV(c.text);
        EXPECT_EQ(read.rows, c.rows) << c.name;
        EXPECT_EQ(read.unclosedQuoteLine, c.line) << c.name;
    }
}

TEST(ShortcutCsv, ExportsEveryCellQuotedAndParsesBack) {
    Clip plain{.key = "/hi.web", .name = "Hi", .text = "\"hi\"", .group = "Websites & URLs"};
    plain.groups = QStringList{"Websites & URLs", "Work"};
    Clip media{.key = "/m", .name = "Clip, \"one\"", .text = "line 1,\r\nline 2\n", .group = "Media files",
               .files = {"/home/a/Attachments/x.png", "/elsewhere/y z.mp4"}};
    const QString text = ShortcutCsv::exportText({plain, media});

    EXPECT_EQ(text.section(u'\n', 0, 1),
              "shortcut,expansion,name,collection,media URLs\n"
              "\"/hi.web\",\"\"\"hi\"\"\",\"Hi\",\"Websites & URLs\",\"\"");
    EXPECT_FALSE(text.endsWith(u'\n'));
    EXPECT_EQ(ShortcutCsv::exportText({}), ShortcutCsv::header);

    const auto rows = ShortcutCsv::parseCSV(text);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], ShortcutCsv::header.split(u','));
    EXPECT_EQ(rows[1], (QStringList{"/hi.web", "\"hi\"", "Hi", "Websites & URLs", ""}));
    // Files are exported by name alone, joined with "; ", so their folders do not survive the
    // round trip.
    EXPECT_EQ(rows[2], (QStringList{"/m", "line 1,\r\nline 2\n", "Clip, \"one\"", "Media files", "x.png; y z.mp4"}));
}

TEST(ShortcutCsv, DecodesStrictUtf8AndDropsTheByteOrderMark) {
    EXPECT_EQ(CsvTransfer::decodeFile("\xEF\xBB\xBFshortcut,x"), QString("shortcut,x"));
    EXPECT_EQ(CsvTransfer::decodeFile("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
    // In UTF-8 the byte E9 must be followed by continuation bytes; a comma follows, so decoding
    // fails instead of substituting a character.
    EXPECT_FALSE(CsvTransfer::decodeFile("caf\xE9,latin1"));
}
