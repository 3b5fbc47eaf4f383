/*
 * Decodes the text of a shortcut array straight into clips. decodeClipArray splits the text into
 * runs, a Scanner walks each run byte by byte into a list of its own, and the lists are joined in
 * file order. A refusal carries no reason: a single false from one run drops the direct result and
 * sends the whole text through clipFromJson instead. A doubtful case may therefore be refused at
 * no cost but time, while accepting one that clipFromJson would decode differently breaks the
 * promise of equal results.
 */
#include "core/ClipArrayReader.h"

#include "core/ParallelJsonArray.h"

#include <QStringDecoder>

#include <cstring>

namespace nubo {

namespace {

// The keys of toJson(const Clip&); one bit each, to notice a repeated one.
enum Field : unsigned {
    idField = 1u << 0,
    keyField = 1u << 1,
    nameField = 1u << 2,
    textField = 1u << 3,
    groupField = 1u << 4,
    filesField = 1u << 5,
    directMediaPasteField = 1u << 6,
    groupsField = 1u << 7,
    appBundleIdentifierField = 1u << 8,
    appPathField = 1u << 9,
    isMathResultField = 1u << 10,
    webURLField = 1u << 11,
    defaultMediaArticleField = 1u << 12,
};
// The keys clipFromJson insists on; the two must stay in step, or a record that it fails would be
// accepted here.
constexpr unsigned requiredFields = idField | keyField | nameField | textField | groupField | filesField;

struct Key {
    QByteArrayView name;
    Field field;
};
const Key keys[] = {
    {"id", idField},
    {"key", keyField},
    {"name", nameField},
    {"text", textField},
    {"group", groupField},
    {"files", filesField},
    {"directMediaPaste", directMediaPasteField},
    {"groups", groupsField},
    {"appBundleIdentifier", appBundleIdentifierField},
    {"appPath", appPathField},
    {"isMathResult", isMathResultField},
    {"webURL", webURLField},
    {"defaultMediaArticle", defaultMediaArticleField},
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes units up to 0xFFFF, all that four hex digits can give, so three bytes are enough. 0xE9
// becomes 0xC3 0xA9. The caller must keep surrogates out, as they have no valid UTF-8 form.
void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// Reads the elements of one run of the array. Every method answers false for
// anything it does not take; the caller then hands the text to QJsonDocument.
class Scanner {
public:
    // Holds pointers into the text, which must outlive the Scanner.
    explicit Scanner(QByteArrayView text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    // Expects the elements without the array's brackets; a run of nothing but white space is valid
    // and adds nothing. A comma must be followed by another object, so a trailing one is refused.
    bool elements(QList<Clip>& out) {
        // A shortcut takes well over 128 bytes: room enough, and pages never written cost nothing.
        out.reserve(out.size() + (m_end - m_p) / 128);
        space();
        if (m_p == m_end) return true;
        for (;;) {
            // The optional must start without a value: its default in Clip is false, which an
            // absent key would otherwise leave behind.
            Clip clip{.id = QUuid(), .group = QString(), .directMediaPaste = std::nullopt};
            if (!object(clip)) return false;
            out.append(std::move(clip));
            space();
            if (m_p == m_end) return true;
            if (*m_p++ != ',') return false;
            space();
        }
    }

private:
    void space() {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) ++m_p;
    }

    // Skips white space first, also when the character then does not match. literal() and string()
    // do not, so their callers need space() before them.
    bool take(char c) {
        space();
        if (m_p == m_end || *m_p != c) return false;
        ++m_p;
        return true;
    }

    // Does not look at what follows the word: in "nullx" the "x" is refused by the caller's next
    // take().
    bool literal(QByteArrayView word) {
        if (m_end - m_p < word.size() || std::memcmp(m_p, word.data(), size_t(word.size())) != 0) return false;
        m_p += word.size();
        return true;
    }

    bool object(Clip& clip) {
        if (!take('{')) return false;
        unsigned seen = 0;
        if (take('}')) return false;   // no required key
        do {
            QByteArrayView name;
            if (!rawKey(name) || !take(':')) return false;
            Field field{};
            bool known = false;
            for (const Key& k : keys) {
                if (k.name == name) {
                    field = k.field;
                    known = true;
                    break;
                }
            }
            // An unknown key is harmless to clipFromJson, but skipping its value would need a
            // reader for every JSON type. A repeated key is refused so that QJsonDocument decides
            // which value counts.
            if (!known || (seen & field)) return false;
            seen |= field;
            space();
            if (!value(field, clip)) return false;
        } while (take(','));
        // All six required bits must be set, not just some: a record without "text" lacks bit 3
        // and is refused.
        return take('}') && (seen & requiredFields) == requiredFields;
    }

    // A key as its bytes: the keys of a shortcut are plain ASCII without escapes.
    bool rawKey(QByteArrayView& name) {
        if (!take('"')) return false;
        const char* start = m_p;
        while (m_p != m_end && *m_p != '"') {
            if (*m_p == '\\' || static_cast<unsigned char>(*m_p) < 0x20 || static_cast<unsigned char>(*m_p) >= 0x80)
                return false;
            ++m_p;
        }
        if (m_p == m_end) return false;
        // A view into the text, not a copy.
        name = QByteArrayView(start, m_p - start);
        ++m_p;
        return true;
    }

    // The caller has already skipped the white space before the value.
    bool value(Field field, Clip& clip) {
        switch (field) {
        case idField: {
            QString text;
            if (!string(text) || text.size() != 36) return false;
            // As clipFromJson: only the bare 36-character form.
            clip.id = QUuid::fromString(text);
            return !clip.id.isNull() || text == QLatin1StringView("00000000-0000-0000-0000-000000000000");
        }
        case keyField: return string(clip.key);
        case nameField: return string(clip.name);
        case textField: return string(clip.text);
        case groupField: return string(clip.group);
        case filesField: return strings(clip.files);
        case directMediaPasteField: return optionalBool(clip.directMediaPaste);
        case isMathResultField: return optionalBool(clip.isMathResult);
        case groupsField:
            // Null may simply return: the field still has no value, as the clip started that way
            // and a repeated key is refused.
            if (literal("null")) return true;
            // Set before reading, so that "[]" gives an empty list rather than no value.
            clip.groups.emplace();
            return strings(*clip.groups);
        case appBundleIdentifierField: return optionalString(clip.appBundleIdentifier);
        case appPathField: return optionalString(clip.appPath);
        case webURLField: return optionalString(clip.webURL);
        case defaultMediaArticleField: return optionalString(clip.defaultMediaArticle);
        }
        return false;
    }

    bool optionalBool(std::optional<bool>& out) {
        if (literal("null")) return true;
        if (literal("true")) out = true;
        else if (literal("false")) out = false;
        else return false;
        return true;
    }

    bool optionalString(std::optional<QString>& out) {
        if (literal("null")) return true;
        out.emplace();
        return string(*out);
    }

    bool strings(QStringList& out) {
        if (!take('[')) return false;
        if (take(']')) return true;
        do {
            QString text;
            space();
            if (!string(text)) return false;
            out.append(std::move(text));
        } while (take(','));
        return take(']');
    }

    // Must stand on the opening quote. The first loop runs to the closing quote, the first escape
    // or a control character; only a string with an escape goes on to the slower copy below.
    bool string(QString& out) {
        if (m_p == m_end || *m_p != '"') return false;
        const char* start = ++m_p;
        // Most strings are plain ASCII without escapes: one pass, one copy.
        bool ascii = true;
        while (m_p != m_end) {
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"' || c == '\\' || c < 0x20) break;
            if (c >= 0x80) ascii = false;
            ++m_p;
        }
        // The text ended inside the string, or it holds a raw control character, which JSON allows
        // only as an escape.
        if (m_p == m_end || static_cast<unsigned char>(*m_p) < 0x20) return false;
        if (*m_p == '"') {
            const QByteArrayView bytes(start, m_p - start);
            ++m_p;
            return ascii ? (out = QString::fromLatin1(bytes), true) : utf8(bytes, out);
        }
        // Starts with the bytes scanned so far; from here escapes are replaced while other bytes
        // are copied as they are.
        QByteArray bytes(start, m_p - start);
        while (m_p != m_end && *m_p != '"') {
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c < 0x20) return false;
            if (c != '\\') {
                bytes.append(char(c));
                ++m_p;
                continue;
            }
            if (m_end - m_p < 2) return false;
            const char e = m_p[1];
            m_p += 2;
            switch (e) {
            case '"': bytes.append('"'); break;
            case '\\': bytes.append('\\'); break;
            case '/': bytes.append('/'); break;
            case 'b': bytes.append('\b'); break;
            case 'f': bytes.append('\f'); break;
            case 'n': bytes.append('\n'); break;
            case 'r': bytes.append('\r'); break;
            case 't': bytes.append('\t'); break;
            case 'u': {
                if (m_end - m_p < 4) return false;
                char32_t unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexDigit(m_p[i]);
                    if (digit < 0) return false;
                    // Four digits, highest first: "00e9" goes 0, 0, 14, 233.
                    unit = unit * 16 + char32_t(digit);
                }
                m_p += 4;
                // Surrogates, paired or not, are left to QJsonDocument.
                if (unit >= 0xD800 && unit <= 0xDFFF) return false;
                appendUtf8(bytes, unit);
                break;
            }
            default: return false;
            }
        }
        if (m_p == m_end) return false;
        ++m_p;
        // Decoded only once complete, so a character of several bytes is never cut in two.
        return utf8(bytes, out);
    }

    // Bytes that are not UTF-8 make QJsonDocument fail the file: left to it.
    static bool utf8(QByteArrayView bytes, QString& out) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out = decoder.decode(bytes);
        // Asked after the assignment above, because decode() converts only when its result becomes
        // a QString.
        return !decoder.hasError();
    }

    const char* m_p;
    const char* m_end;
};

}  // namespace

bool decodeClipArray(QByteArrayView text, QList<Clip>& out) {
    const int parts = ParallelJsonArray::partsFor(text.size() / 400);   // a rough element count
    if (const auto runs = ParallelJsonArray::split(text, parts)) {
        if (runs->isEmpty()) {   // "[]"
            out = QList<Clip>();
            return true;
        }
        // Both lists get their full size before the runs start: each part then writes only its own
        // elements, and no list grows under another.
        QList<QList<Clip>> decoded(runs->size());
        QList<char> ok(runs->size(), 0);
        ParallelJsonArray::run(int(runs->size()), [&](int part) {
            ok[part] = Scanner((*runs)[part]).elements(decoded[part]);
        });
        // One refused run is enough to drop them all; `out` has not been touched yet, so the
        // fallback starts afresh.
        if (!ok.contains(0)) {
            qsizetype total = 0;
            for (const QList<Clip>& list : decoded) total += list.size();
            QList<Clip> clips;
            clips.reserve(total);
            for (QList<Clip>& list : decoded) {
                std::move(list.begin(), list.end(), std::back_inserter(clips));
                list = QList<Clip>();   // hand the run's memory back as the result grows
            }
            out = std::move(clips);
            return true;
        }
    }
    // Reached when the text could not be split or a run was refused; this decoder's verdict is
    // final.
    return ParallelJsonArray::decode(text, clipFromJson, out);
}

}  // namespace nubo
