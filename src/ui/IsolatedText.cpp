#include "ui/IsolatedText.h"

namespace nubo {

namespace {

constexpr char16_t leftToRightIsolate = 0x2066;
constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

// The breaks the bidi algorithm ends a paragraph at, and with it every
// isolate and embedding opened before.
bool endsParagraph(char16_t u) {
    return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2029 || (u >= 0x1C && u <= 0x1E);
}

bool opensIsolate(char32_t c) { return c >= leftToRightIsolate && c <= firstStrongIsolate; }

// A right-to-left letter, or a mark that sets or turns the direction of the
// text around it: embeddings, overrides, isolates and the three direction marks.
bool turnsDirection(char32_t c) {
    if (c < 0x0590) return false;   // Latin, Greek, Cyrillic...: nothing before Hebrew turns
    if (isDirectionControl(c)) return true;
    const QChar::Direction direction = QChar::direction(c);
    return direction == QChar::DirR || direction == QChar::DirAL;
}

struct Paragraph {
    qsizetype end;   // where its break is, or the text's end
    bool turns;      // whether it turns anything outside the isolates it closes itself
};

// Whether none of the 64 units from `units` is other than printable ASCII,
// which turns nothing and ends no paragraph. Checked a block at a time, so a
// long plain text (a data: URL of a million characters) is passed over fast.
constexpr qsizetype plainBlock = 64;
bool plainAscii(const char16_t* units) {
    bool other = false;
    for (qsizetype i = 0; i < plainBlock; ++i) other |= char16_t(units[i] - 0x20) > 0x7E - 0x20;
    return !other;
}

Paragraph paragraphFrom(QStringView text, qsizetype start) {
    int open = 0;
    bool turns = false;
    qsizetype at = start;
    for (; at < text.size(); ++at) {
        if (at % plainBlock == 0)
            while (text.size() - at >= plainBlock && plainAscii(text.utf16() + at)) at += plainBlock;
        if (at == text.size() || endsParagraph(text[at].unicode())) break;
        char32_t c = text[at].unicode();
        if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[at], text[at + 1]);
            ++at;
        }
        if (opensIsolate(c)) ++open;
        else if (c == popDirectionalIsolate && open > 0) --open;
        else if (c == popDirectionalIsolate) turns = true;   // a lone pop, dropped once set apart
        else if (open == 0 && turnsDirection(c)) turns = true;
    }
    // An isolate left open turns the rest of the paragraph.
    return {at, turns || open > 0};
}

void appendIsolated(QString& out, QStringView paragraph) {
    out += QChar(firstStrongIsolate);
    int open = 0;
    for (const QChar c : paragraph) {
        if (opensIsolate(c.unicode())) {
            ++open;
        } else if (c.unicode() == popDirectionalIsolate) {
            if (open == 0) continue;
            --open;
        }
        out += c;
    }
    // Isolates the text opened and left open end with it.
    out += QString(open + 1, QChar(popDirectionalIsolate));
}

}  // namespace

bool isDirectionControl(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

QString isolatedText(const QString& text) {
    const QStringView whole(text);
    // Text that turns nothing is returned as it is, without a copy.
    qsizetype start = 0;
    Paragraph paragraph = paragraphFrom(whole, start);
    while (!paragraph.turns && paragraph.end < whole.size()) {
        start = paragraph.end + 1;
        paragraph = paragraphFrom(whole, start);
    }
    if (!paragraph.turns) return text;

    QString isolated;
    isolated.reserve(text.size() + 8);
    isolated += whole.first(start);
    for (;;) {
        const QStringView words = whole.sliced(start, paragraph.end - start);
        if (paragraph.turns) appendIsolated(isolated, words);
        else isolated += words;
        if (paragraph.end == whole.size()) return isolated;
        isolated += whole[paragraph.end];
        start = paragraph.end + 1;
        paragraph = paragraphFrom(whole, start);
    }
}

}  // namespace nubo
