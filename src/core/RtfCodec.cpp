/*
 * Converts styled text to RTF and back. Writing first collects the fonts and colours of all runs
 * into header tables, then writes each run as a group that refers to them by index. Reading is a
 * single pass over the bytes with a stack of group states: text bytes gather in a pending buffer,
 * and flush() decodes them and hands them to put(), which adds them with the format of the
 * innermost group. That buffer must therefore be flushed before anything changes the format, the
 * destination, the group or the code page.
 */
#include "core/RtfCodec.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace nubo {

namespace {

constexpr QChar lineSeparator = u'\u2028';

// ---------------------------------------------------------------- writing

void appendEscaped(QByteArray& out, const QString& text, bool inTable) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (inTable && (c < 0x20 || c == lineSeparator)) {
            // Names in a table are plain text: no paragraph or tab words there.
            if (c < 0x20) out += QByteArrayLiteral("\\'") + QByteArray::number(c, 16).rightJustified(2, '0');
            else out += "\\u" + QByteArray::number(int(qint16(c))) + '?';
        } else if (c == u'\r' || c == u'\n') {
            // "\r\n" is one paragraph end, so its second half is stepped over.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
            out += "\\par\n";
        } else if (c == lineSeparator) {
            // The space ends the control word and is not text; without it a following "a" would be
            // read as part of the word.
            out += "\\line ";
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == u';' && inTable) {
            out += "\\'3b";  // a literal ";" would end the table entry
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else if (c < 0x20) {
            out += QByteArrayLiteral("\\'") + QByteArray::number(c, 16).rightJustified(2, '0');
        } else {
            // One \uN per UTF-16 unit, signed 16-bit, with "?" for readers
            // that do not know \u (\uc1 in the header).
            out += "\\u" + QByteArray::number(int(qint16(c))) + '?';
        }
    }
}

// ---------------------------------------------------------------- reading

enum class Destination { Text, FontTable, ColorTable, Skip };

// The formatting in force inside one group. A new group starts with a copy of its parent's, and
// dropping the copy at the closing brace brings the parent's back.
struct GroupState {
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<double> size;
    int color = 0;   // 0: automatic
    int font = -1;   // -1: no explicit font
    int unicodeSkip = 1;
};

// Destinations whose content is never text to show.
bool isSkippedDestination(QByteArrayView word) {
    // Matched whole and by case, against the word without its number.
    static const QSet<QByteArray> words = {
        "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "listtable", "listoverridetable",
        "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping",
        "datastore", "latentstyles", "filetbl", "pgdsctbl", "fldinst", "private", "nonshppict",
        "shpinst", "bkmkstart", "bkmkend", "comment", "annotation", "atnid", "atnauthor",
        "author", "operator", "title", "subject", "keywords", "doccomm", "company"};
    return words.contains(word.toByteArray());
}

// Windows-1252 for 0x80-0x9F; the rest of the byte range is Latin-1.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A reader for one document, used once: the tables, the stack and the text gathered so far all
// live in its members. Control words change the top of the stack, and put() reads the format from
// there.
class RtfReader {
public:
    explicit RtfReader(const QByteArray& data) : m_data(data) {}

    RichText read() {
        // Steps over white space before the document. readRtf() has checked that the opening is
        // there, so the search finds it.
        m_pos = m_data.indexOf("{\\rtf");
        while (m_pos < m_data.size()) {
            const char c = m_data.at(m_pos);
            if (c == '{') {
                ++m_pos;
                openGroup();
            } else if (c == '}') {
                ++m_pos;
                if (!closeGroup()) break;   // the document's own group has ended
            } else if (c == '\\') {
                ++m_pos;
                controlSequence();
            } else {
                ++m_pos;
                literal(c);
            }
        }
        // A document cut off before its last brace still gives the bytes gathered up to the cut.
        flush();
        return m_text;
    }

private:
    static constexpr int maxDepth = 200;

    // Needs an open group; callers ask skipping() or look at the stack first.
    GroupState& state() { return m_stack.back(); }
    bool skipping() const {
        return m_overflowDepth > 0 || m_stack.empty()
            || m_stack.back().destination == Destination::Skip;
    }

    void openGroup() {
        // The pending bytes belong to the outer group, so they go out before the new state is on
        // top.
        flush();
        m_unicodeSkipLeft = 0;
        // With 200 groups open, the next one is only counted. The count lets its closing brace be
        // matched without popping a state that belongs to a group further out.
        if (m_overflowDepth > 0 || m_stack.size() >= maxDepth) {
            ++m_overflowDepth;   // too deep to be real text: skipped whole
            return;
        }
        m_stack.push_back(m_stack.empty() ? GroupState{} : m_stack.back());
    }

    // Returns false once the outermost group has closed, or when none was open. The flush comes
    // before the pop, so the last text of a group still gets that group's format.
    bool closeGroup() {
        flush();
        m_unicodeSkipLeft = 0;
        if (m_overflowDepth > 0) {
            --m_overflowDepth;
            return true;
        }
        if (m_stack.empty()) return false;
        // Saves a last font entry that has no ";" to end it. After a proper ";" the name is
        // already empty and this does nothing.
        if (state().destination == Destination::FontTable) commitFont();
        m_stack.pop_back();
        return !m_stack.empty();
    }

    void literal(char c) {
        // Raw line ends only lay out the RTF source; they are not text and do not count as a
        // fallback character either.
        if (c == '\r' || c == '\n') return;
        if (skipping()) return;
        if (m_unicodeSkipLeft > 0) {
            --m_unicodeSkipLeft;
            return;
        }
        switch (state().destination) {
        case Destination::FontTable:
            if (c == ';') {
                flush();
                commitFont();
            } else {
                m_pending += c;
            }
            break;
        case Destination::ColorTable:
            if (c == ';') {
                // An entry without channels is stored too, as "no colour", so that later entries
                // keep their index: ";\red255;" gives entry 0 none and entry 1 red.
                m_colors.push_back(m_colorHasValue ? std::optional(m_colorValue) : std::nullopt);
                m_colorValue = {};
                m_colorHasValue = false;
            }
            break;
        case Destination::Text:
            if (c == '\t') {
                flush();
                put(u"\t");
            } else {
                m_pending += c;
            }
            break;
        case Destination::Skip:
            break;
        }
    }

    void controlSequence() {
        // A lone backslash at the very end is dropped.
        if (m_pos >= m_data.size()) return;
        const char c = m_data.at(m_pos);
        if (!isAsciiLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && isAsciiLetter(m_data.at(m_pos))) ++m_pos;
        const QByteArrayView word(m_data.constData() + start, m_pos - start);

        std::optional<int> param;
        bool negative = false;
        if (m_pos < m_data.size() && m_data.at(m_pos) == '-') {
            negative = true;
            ++m_pos;
        }
        qint64 value = 0;
        bool hasDigits = false;
        while (m_pos < m_data.size() && isAsciiDigit(m_data.at(m_pos))) {
            hasDigits = true;
            // Held at the largest int after each digit, so a long run of digits cannot overflow,
            // and the negated value fits an int as well.
            value = std::min<qint64>(value * 10 + (m_data.at(m_pos) - '0'),
                                     std::numeric_limits<int>::max());
            ++m_pos;
        }
        // Without digits the parameter stays empty, which lets \b (on) differ from \b0 (off).
        if (hasDigits) param = int(negative ? -value : value);
        // One space belongs to the control word; a second one is text.
        if (m_pos < m_data.size() && m_data.at(m_pos) == ' ') ++m_pos;

        controlWord(word, param);
    }

    void controlSymbol(char c) {
        if (c == '\'') {
            // A byte in the code page; consecutive bytes decode together so
            // multi-byte code pages work.
            if (m_pos + 2 > m_data.size()) {
                m_pos = m_data.size();
                return;
            }
            const int high = hexValue(m_data.at(m_pos));
            const int low = hexValue(m_data.at(m_pos + 1));
            // Both characters are consumed even when they are not hex digits. For a good pair such
            // as "e9" the byte is 14 * 16 + 9 = 233.
            m_pos += 2;
            if (high < 0 || low < 0 || skipping()) return;
            const int byte = high * 16 + low;
            // A whole \'hh counts as one fallback character.
            if (m_unicodeSkipLeft > 0) {
                --m_unicodeSkipLeft;
                return;
            }
            if (state().destination == Destination::Text
                || state().destination == Destination::FontTable)
                m_pending += char(byte);
            return;
        }
        flush();
        m_unicodeSkipLeft = 0;
        if (c == '*') {
            // Marks the group, so everything up to its closing brace is passed over. Inside groups
            // that are too deep the top state belongs to one further out and must stay as it is.
            if (m_overflowDepth == 0 && !m_stack.empty()) state().destination = Destination::Skip;
            return;
        }
        if (skipping()) return;
        switch (c) {
        case '\\': case '{': case '}':
            put(QString(QChar(c)));
            break;
        case '~': put(u"\u00A0"); break;
        case '_': put(u"\u2011"); break;
        case '\n': case '\r': put(u"\n"); break;
        case '\t': put(u"\t"); break;
        default: break;   // \- optional hyphen, \| \: formula marks and the unknown
        }
    }

    void controlWord(QByteArrayView word, std::optional<int> param) {
        if (word == "bin") {
            // Binary data: its bytes are not RTF and must not be parsed.
            const qsizetype length = std::max(0, param.value_or(0));
            // The jump is made in skipped groups too, since a brace among the binary bytes would
            // upset the group count. It stops at the end of the data when the length is too large.
            m_pos = std::min(m_data.size(), m_pos + length);
            return;
        }
        if (word != "u") m_unicodeSkipLeft = 0;
        // Text before the word keeps the old format: in "one\b two" only "two" is bold.
        flush();
        if (skipping()) return;
        GroupState& s = state();
        const bool on = !param || *param != 0;

        if (word == "fonttbl") { s.destination = Destination::FontTable; return; }
        if (word == "colortbl") { s.destination = Destination::ColorTable; return; }
        if (isSkippedDestination(word)) { s.destination = Destination::Skip; return; }

        if (word == "uc") { s.unicodeSkip = std::clamp(param.value_or(1), 0, 16); return; }
        if (word == "u") {
            if (!param) return;
            // Undoes the signed form: -10179 + 65536 = 55357, which is D83D. The halves of a
            // surrogate pair arrive one after the other and join in the text when their format is
            // equal.
            const int unit = *param < 0 ? *param + 65536 : *param;
            if (unit >= 0 && unit <= 0xFFFF) put(QString(QChar(char16_t(unit))));
            m_unicodeSkipLeft = s.unicodeSkip;
            return;
        }
        if (s.destination == Destination::ColorTable) {
            const int channel = std::clamp(param.value_or(0), 0, 255);
            if (word == "red") m_colorValue.red = channel;
            else if (word == "green") m_colorValue.green = channel;
            else if (word == "blue") m_colorValue.blue = channel;
            else return;
            // Set by any channel, so \red0\green0\blue0 is black and not an entry without a
            // colour.
            m_colorHasValue = true;
            return;
        }
        if (s.destination == Destination::FontTable) {
            if (word == "f") m_fontNumber = param.value_or(0);
            return;
        }
        // The flush above has already decoded earlier bytes in the old code page.
        if (word == "ansicpg") { setCodePage(param.value_or(1252)); return; }
        if (word == "ansi") { setCodePage(1252); return; }
        if (word == "mac") { setCodePage(10000); return; }
        if (word == "pc") { setCodePage(437); return; }
        if (word == "pca") { setCodePage(850); return; }

        // The order of the tests matters: ulnone must come before the general "ul" prefix, which
        // would turn underline on. For fs, 24 half-points give 12 points, and zero, a negative or
        // a missing number goes back to the default size.
        if (word == "b") s.bold = on;
        else if (word == "i") s.italic = on;
        else if (word == "ulnone") s.underline = false;
        else if (word == "ul") s.underline = on;
        else if (word.startsWith("ul") && word != "ulc") s.underline = true;   // \uldb, \ulw, ...
        else if (word == "fs")   // half-points, within what the writer can say
            s.size = param && *param > 0 ? std::optional(std::min(*param, 32767) / 2.0) : std::nullopt;
        else if (word == "cf") s.color = std::max(0, param.value_or(0));
        else if (word == "f") s.font = param.value_or(-1);
        else if (word == "plain") {
            s.bold = s.italic = s.underline = false;
            s.size.reset();
            s.color = 0;
            s.font = -1;
        }
        else if (word == "par" || word == "sect" || word == "page" || word == "row") put(u"\n");
        else if (word == "line") put(QString(lineSeparator));
        else if (word == "tab" || word == "cell") put(u"\t");
        else if (word == "emdash") put(u"\u2014");
        else if (word == "endash") put(u"\u2013");
        else if (word == "emspace") put(u"\u2003");
        else if (word == "enspace") put(u"\u2002");
        else if (word == "qmspace") put(u"\u2005");
        else if (word == "bullet") put(u"\u2022");
        else if (word == "lquote") put(u"\u2018");
        else if (word == "rquote") put(u"\u2019");
        else if (word == "ldblquote") put(u"\u201C");
        else if (word == "rdblquote") put(u"\u201D");
    }

    void setCodePage(int page) {
        // No decoder means Windows-1252, which decode() handles with its own table. A page the
        // decoder does not know ends there too.
        m_decoder.reset();
        if (page == 1252) return;
        const QByteArray name = page == 10000 ? QByteArray("macintosh")
            : page == 437 || page == 850 ? "IBM" + QByteArray::number(page)
            : page == 65001 ? QByteArray("UTF-8")
            : "windows-" + QByteArray::number(page);
        auto decoder = std::make_unique<QStringDecoder>(name.constData());
        if (decoder->isValid()) m_decoder = std::move(decoder);
    }

    QString decode(const QByteArray& bytes) {
        // The decoder keeps its state between calls, so a multi-byte character split by a flush
        // can still be completed by the next bytes.
        if (m_decoder) return m_decoder->decode(bytes);
        QString text;
        text.reserve(bytes.size());
        for (const char b : bytes) {
            const auto byte = static_cast<unsigned char>(b);
            // In Windows-1252, 0x80 comes from the table as U+20AC, while 0xE9 is its own code
            // point, U+00E9.
            text += QChar(byte >= 0x80 && byte < 0xA0 ? cp1252High[byte - 0x80] : char16_t(byte));
        }
        return text;
    }

    // Decodes the bytes gathered so far into the current destination.
    void flush() {
        // Called freely before each change of state; without pending bytes it does nothing.
        if (m_pending.isEmpty()) return;
        const QString text = decode(m_pending);
        m_pending.clear();
        if (m_stack.empty()) return;
        if (state().destination == Destination::FontTable) m_fontName += text;
        else if (state().destination == Destination::Text) put(text);
    }

    void put(QStringView text) {
        if (skipping()) return;
        // Escaped characters inside the font table are part of a font name, not of the text.
        if (state().destination == Destination::FontTable) {
            m_fontName += text;
            return;
        }
        if (state().destination != Destination::Text) return;
        const GroupState& s = state();
        RichTextFormat format;
        format.bold = s.bold;
        format.italic = s.italic;
        format.underline = s.underline;
        format.size = s.size;
        // With the table ";\red255;", \cf1 is red and \cf0 has no colour. An index past the end of
        // the table gives none either, and entry 0 counts only when it holds a colour.
        if (s.color > 0 && s.color < m_colors.size()) format.color = m_colors.at(s.color);
        else if (s.color == 0 && !m_colors.isEmpty() && m_colors.first()) format.color = m_colors.first();
        // A number missing from the font table gives an empty family, the default font.
        if (s.font >= 0) format.family = m_fonts.value(s.font);
        // A carriage return that arrives as a byte or \u is a paragraph end,
        // as the writer spells "\r" too.
        m_text.append(text.toString().replace(u'\r', u'\n'), format);
    }

    void commitFont() {
        flush();
        const QString name = m_fontName.trimmed();
        // The first name for a number wins, and an empty name is not stored. The gathered name is
        // cleared in either case, so the next entry starts afresh.
        if (!name.isEmpty() && !m_fonts.contains(m_fontNumber)) m_fonts.insert(m_fontNumber, name);
        m_fontName.clear();
    }

    // Tests for ASCII only, so bytes of 0x80 and above are never taken for part of a control word.
    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c) {
        if (isAsciiDigit(c)) return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // A reference, not a copy: the bytes must outlive the reader.
    const QByteArray& m_data;
    qsizetype m_pos = 0;
    // One state for each open group, the innermost last. It holds at most maxDepth entries; deeper
    // groups are in m_overflowDepth.
    std::vector<GroupState> m_stack;
    int m_overflowDepth = 0;
    int m_unicodeSkipLeft = 0;
    // Raw bytes not yet decoded. They all share one format and destination, because each change
    // flushes first.
    QByteArray m_pending;
    std::unique_ptr<QStringDecoder> m_decoder;

    QHash<int, QString> m_fonts;
    int m_fontNumber = 0;
    QString m_fontName;
    // The position in the list is the number that \cf uses.
    QList<std::optional<RichTextColor>> m_colors;
    RichTextColor m_colorValue;
    bool m_colorHasValue = false;

    RichText m_text;
};

}  // namespace

QByteArray writeRtf(const RichText& text) {
    // A first pass, because the tables must stand in the header before the text that refers to
    // them. Each family and colour is listed once, in the order of first use.
    QStringList families;
    QList<RichTextColor> colors;
    for (const auto& run : text.runs()) {
        if (!run.format.family.isEmpty() && !families.contains(run.format.family))
            families << run.format.family;
        if (run.format.color && !colors.contains(*run.format.color)) colors << *run.format.color;
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\uc1";
    if (!families.isEmpty()) {
        out += "\\deff0{\\fonttbl";
        for (qsizetype i = 0; i < families.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil ";
            appendEscaped(out, families.at(i), true);
            out += ";}";
        }
        out += '}';
    }
    if (!colors.isEmpty()) {
        // The leading ";" makes entry 0 the automatic colour, so the listed colours start at 1.
        out += "{\\colortbl;";
        for (const auto& c : colors)
            out += "\\red" + QByteArray::number(c.red) + "\\green" + QByteArray::number(c.green)
                + "\\blue" + QByteArray::number(c.blue) + ';';
        out += '}';
    }
    out += '\n';

    for (const auto& run : text.runs()) {
        const RichTextFormat& f = run.format;
        QByteArray words;
        if (!f.family.isEmpty()) words += "\\f" + QByteArray::number(families.indexOf(f.family));
        if (f.bold) words += "\\b";
        if (f.italic) words += "\\i";
        if (f.underline) words += "\\ul";
        // RTF counts in half-points: 10.5 points become \fs21. A size that is not finite or not
        // above zero is left out, so the receiver's default applies.
        if (f.size && std::isfinite(*f.size) && *f.size > 0)
            words += "\\fs" + QByteArray::number(std::llround(std::clamp(*f.size * 2, 1.0, 32767.0)));
        // One more than the list index, for the automatic entry at 0.
        if (f.color) words += "\\cf" + QByteArray::number(colors.indexOf(*f.color) + 1);
        // A group for each run ends its format at the brace, so nothing has to be switched off
        // before the next run.
        out += '{' + words;
        // Needed only after a control word; without one the space would be read as text.
        if (!words.isEmpty()) out += ' ';
        appendEscaped(out, run.text, false);
        out += '}';
    }
    out += "}\n";
    return out;
}

Result<RichText> readRtf(const QByteArray& rtf) {
    // White space before the opening is allowed, as long as the opening falls within the first 64
    // bytes.
    const QByteArray head = rtf.left(64).trimmed();
    if (!head.startsWith("{\\rtf"))
        return Failure{QStringLiteral("WexaRichText"), 1, QStringLiteral("The data is not RTF.")};
    return RtfReader(rtf).read();
}

}  // namespace nubo
