/*
 * Checks the rich text model and its conversions: runs with formats are appended, written as RTF,
 * read back, or turned into HTML. The round-trip case ties writer and reader together, while fixed
 * documents test each of them alone, so that a mistake shared by both cannot cancel itself out.
 * Reading returns a result that may hold an error, and the readOk helper unwraps it for input that
 * must be accepted, damaged documents included.
 */
#include "core/RichText.h"
#include "core/RtfCodec.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {

RichTextFormat bold() { RichTextFormat f; f.bold = true; return f; }

// A failure is recorded and empty text returned, so the caller's comparison still runs. ASSERT
// cannot be used here, as it needs a function that returns void.
RichText readOk(const QByteArray& rtf) {
    const auto result = readRtf(rtf);
    EXPECT_TRUE(result.ok()) << result.error().toStdString();
    return result.ok() ? result.value() : RichText();
}

}  // namespace

TEST(RichText, MergesEqualNeighboursAndDropsEmptyRuns) {
    RichText text;
    text.append(QStringLiteral("a"));
    // The empty bold run lies between two plain ones. If it were kept, "a" and "b" could not merge
    // and there would be more than two runs.
    text.append(QString(), bold());
    text.append(QStringLiteral("b"));
    text.append(QStringLiteral("c"), bold());
    ASSERT_EQ(text.runs().size(), 2);
    EXPECT_EQ(text.runs()[0].text, QStringLiteral("ab"));
    EXPECT_EQ(text.plainText(), QStringLiteral("abc"));
}

TEST(RichText, RtfRoundTripKeepsTextAndFormat) {
    RichTextFormat styled;
    styled.italic = true;
    styled.underline = true;
    // RTF counts font sizes in half points, so 10.5 is stored as 21 and survives the trip exactly.
    styled.size = 10.5;
    styled.color = RichTextColor{200, 16, 0};
    // Semicolons and braces have a meaning in the font table, so this name survives only if the
    // writer escapes it.
    styled.family = QStringLiteral("Odd; {Font}");
    RichTextFormat sized;
    sized.size = 24;
    sized.color = RichTextColor{0, 0, 255};
    sized.family = QStringLiteral("DejaVu Sans");

    RichText mixed;
    mixed.append(QStringLiteral("Plain, "));
    mixed.append(QStringLiteral("bold "), bold());
    mixed.append(QStringLiteral("styled\n"), styled);
    mixed.append(QStringLiteral("big"), sized);

    // Each text has its own trap: a leading space could be swallowed as the end of a control word,
    // and the emoji needs two UTF-16 units, each written separately.
    const RichText cases[] = {
        RichText(QStringLiteral("Thank you")),
        RichText(QStringLiteral("back\\slash {braces} ;semi")),
        RichText(QStringLiteral("one\ntwo\u2028three\tfour\n\nfive")),
        RichText(QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80 end"),
                 bold()),
        RichText(QStringLiteral(" leading space and bel\x07")),
        mixed,
    };
    for (const auto& original : cases) {
        const QByteArray rtf = writeRtf(original);
        // The output must be plain ASCII, so other characters have to be written as escapes.
        for (const char byte : rtf) ASSERT_LT(static_cast<unsigned char>(byte), 0x80) << rtf.constData();
        EXPECT_EQ(readOk(rtf), original) << rtf.constData();
    }
}

TEST(RichText, WriterProducesTheUsualDocumentShape) {
    RichTextFormat f = bold();
    f.size = 13;
    f.family = QStringLiteral("Sans");
    const QByteArray rtf = writeRtf(RichText(QStringLiteral("Hi"), f));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil Sans;}}")) << rtf.constData();
    // 13 points become 26 half points. The space after the number ends the control word and is not
    // part of the text.
    EXPECT_TRUE(rtf.contains("{\\f0\\b\\fs26 Hi}")) << rtf.constData();
    // Carriage returns of any line-end convention become paragraph ends.
    EXPECT_EQ(readOk(writeRtf(RichText(QStringLiteral("a\r\nb\rc")))).plainText(),
              QStringLiteral("a\nb\nc"));
    EXPECT_EQ(readOk("{\\rtf1 a\\'0db}").plainText(), QStringLiteral("a\nb"));
}

TEST(RichText, ReaderFollowsWordProcessorDocuments) {
    // The shape other programs write: header tables, skipped destinations,
    // code-page bytes, \uN with multi-byte fallbacks, toggles and \plain.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0"
        "{\\fonttbl{\\f0\\fswiss\\fcharset0 Helvetica{\\*\\panose 020b0604020202020204};}"
        "{\\f1\\froman Times New Roman;}}\r\n"
        "{\\colortbl;\\red255\\green0\\blue0;}\r\n"
        "{\\stylesheet{\\s0 Normal;}}{\\info{\\title Not text}{\\author Someone}}"
        "{\\*\\generator Writer 1.0;}{\\*\\expandedcolortbl;;}\r\n"
        "\\pard\\plain\\f0\\fs24 Caf\\'e9 \\b bold\\b0  \\i\\cf1 red\\i0\\cf0  \\ul under\\ulnone\\par\r\n"
        "\\uc2\\u8364\\'80\\'80 euro\\line\\f1 times\\tab{\\pict\\bin4 }}}}}\\emdash end"
        "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}";
    const RichText text = readOk(rtf);
    // The literal is split before "endlink" because a hex escape takes in every hex digit that
    // follows, and "e" is one.
    EXPECT_EQ(text.plainText().toStdString(),
              std::string("Caf\xC3\xA9 bold red under\n\xE2\x82\xAC euro\ntimes\t\xE2\x80\x94" "endlink"));

    // Returns the format of the first run that contains the piece, so a piece must not occur in an
    // earlier run.
    auto formatOf = [&](const QString& piece) {
        for (const auto& run : text.runs())
            if (run.text.contains(piece)) return run.format;
        ADD_FAILURE() << piece.toStdString();
        return RichTextFormat{};
    };
    EXPECT_EQ(formatOf(QStringLiteral("Caf")).family, QStringLiteral("Helvetica"));
    EXPECT_EQ(formatOf(QStringLiteral("Caf")).size, 12.0);
    EXPECT_TRUE(formatOf(QStringLiteral("bold")).bold);
    EXPECT_FALSE(formatOf(QStringLiteral("red")).bold);
    EXPECT_TRUE(formatOf(QStringLiteral("red")).italic);
    EXPECT_EQ(formatOf(QStringLiteral("red")).color, (RichTextColor{255, 0, 0}));
    EXPECT_TRUE(formatOf(QStringLiteral("under")).underline);
    // The colour table opens with an empty entry: \cf1 is red, and \cf0 means no colour of its
    // own, not black.
    EXPECT_EQ(formatOf(QStringLiteral("under")).color, std::nullopt);
    EXPECT_FALSE(formatOf(QStringLiteral("euro")).underline);
    EXPECT_EQ(formatOf(QStringLiteral("times")).family, QStringLiteral("Times New Roman"));
}

TEST(RichText, ReaderRejectsNonRtfAndSurvivesDamage) {
    // Input without an RTF header is an error, and so is empty input; neither is read as an empty
    // document.
    EXPECT_FALSE(readRtf("plain text").ok());
    EXPECT_FALSE(readRtf("").ok());

    struct Damaged { QByteArray rtf; const char* text; };
    // Damage after a valid header keeps the text read so far. A cut escape or an oversized number
    // adds nothing, and text after the outer group is ignored. In the last case, text 100000
    // groups deep is dropped, yet the closing braces are still matched, so " shallow" is read.
    const Damaged cases[] = {
        {"{\\rtf1 unclosed {\\b group", "unclosed group"},
        {"{\\rtf1 ends} after the end", "ends"},
        {"{\\rtf1 cut \\'4", "cut "},
        {"{\\rtf1 cut \\u", "cut "},
        {"{\\rtf1 big \\u99999999999 \\fs-5 \\cf99999999 \\bin999999999", "big "},
        {"{\\rtf1 " + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + " shallow}",
         " shallow"},
    };
    // The message shows just the first 40 bytes, as one document is over 200000 bytes long.
    for (const auto& c : cases) EXPECT_EQ(readOk(c.rtf).plainText(), QString::fromUtf8(c.text)) << c.rtf.left(40).constData();
}

TEST(RichText, HtmlEscapesTextAndCarriesFormat) {
    RichTextFormat f = bold();
    f.underline = true;
    f.size = 24;
    // 16 must come out as the two digits "10" and 0 as "00", giving #ff0010.
    f.color = RichTextColor{255, 0, 16};
    RichText text(QStringLiteral("<a & 'b'>\n"));
    text.append(QStringLiteral("x"), f);
    EXPECT_EQ(text.toHtml(),
              QStringLiteral("<meta charset=\"utf-8\"><div style=\"white-space:pre-wrap\">"
                             "&lt;a &amp; &#39;b&#39;&gt;<br>"
                             "<span style=\"font-size:24pt;color:#ff0010\"><b><u>x</u></b></span></div>"));
}
