#include "picker/ShortcutTextIndex.h"

#include "core/CollectionRecord.h"

#include <algorithm>
#include <cstring>

namespace nubo {

namespace {

constexpr char16_t replacementCharacter = 0xFFFD;

// Appends the folded text as UTF-8. UTF-8 is self-synchronising, so a byte
// match of a query without surrogates is a match of the same units; keeping
// bytes halves the index of mostly ASCII text and speeds up the search.
void appendFoldedUtf8(QByteArray& out, QStringView text) {
    const qsizetype at = out.size();
    const qsizetype size = text.size();
    out.resize(at + 3 * size);   // no unit takes more than three bytes (a pair takes four)
    char* to = out.data() + at;
    const auto put = [&to](char32_t byte) { *to++ = char(byte); };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t original = text[i].unicode();
        if (original < 0x80) {   // most text: ASCII folds to itself, "A"-"Z" to "a"-"z"
            put(original >= u'A' && original <= u'Z' ? original + 0x20 : original);
            continue;
        }
        const char16_t unit = char16_t(QChar::toCaseFolded(original));
        if (unit < 0x80) {
            put(unit);
        } else if (unit < 0x800) {
            put(0xC0 | (unit >> 6));
            put(0x80 | (unit & 0x3F));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(unit, text[++i].unicode());
            put(0xF0 | (code >> 18));
            put(0x80 | ((code >> 12) & 0x3F));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        } else {
            const char16_t code = QChar::isSurrogate(unit) ? replacementCharacter : unit;
            put(0xE0 | (code >> 12));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        }
    }
    out.resize(to - out.constData());
}

}  // namespace

void writeRecordRowText(const CollectionRecord& record, QString& text) {
    text.resize(0);   // keeps the buffer: the scan reuses it for every record
    text += record.name;
    // QMap keeps the field names in ascending order of their UTF-16 units.
    for (auto it = record.values.cbegin(); it != record.values.cend(); ++it) {
        text += u'\n';
        text += it.key();
        text += QLatin1StringView(": ");
        text += it.value();
    }
}

ShortcutTextIndex::ShortcutTextIndex(const QList<Clip>& clips) {
    qsizetype total = 0;
    for (const Clip& clip : clips)
        total += clip.key.size() + clip.name.size() + clip.text.size() + 3;
    m_text.reserve(total);
    m_starts.reserve(clips.size() + 1);
    for (const Clip& clip : clips) {
        m_starts.append(m_text.size());
        appendField(clip.key);
        appendField(clip.name);
        appendField(clip.text);
    }
    m_starts.append(m_text.size());
    m_text.squeeze();
    countBytes();
}

// A record is matched on its code and its row text; its name starts the row
// text, so it needs no field of its own.
ShortcutTextIndex::ShortcutTextIndex(const QList<CollectionRecord>& records) {
    m_starts.reserve(records.size() + 1);
    QString code;
    QString rowText;
    for (const CollectionRecord& record : records) {
        m_starts.append(m_text.size());
        code.resize(0);
        code += u'/';
        code += record.alias;
        appendField(code);
        writeRecordRowText(record, rowText);
        appendField(rowText);
    }
    m_starts.append(m_text.size());
    m_text.squeeze();
    countBytes();
}

void ShortcutTextIndex::countBytes() {
    for (const char byte : std::as_const(m_text))
        ++m_byteCounts[uchar(byte)];
}

void ShortcutTextIndex::appendField(QStringView text) {
    appendFoldedUtf8(m_text, text);
    m_text.append(separator);
}

QByteArray ShortcutTextIndex::searchableQuery(QStringView query) {
    const bool searchable = std::none_of(query.begin(), query.end(), [](QChar unit) {
        const char16_t folded = char16_t(QChar::toCaseFolded(unit.unicode()));
        return folded == char16_t(separator) || QChar::isSurrogate(folded) || folded == replacementCharacter;
    });
    QByteArray out;
    if (searchable)
        appendFoldedUtf8(out, query);
    return out;
}

// A sparse query is mostly looked for where nothing matches. When one of
// its bytes is rare in the index, hopping from one of that byte's places to
// the next with memchr outruns a general substring search several times;
// with no rare byte the general search does better.
const char* ShortcutTextIndex::find(const char* haystack, qsizetype size, std::string_view query) const {
    const auto length = qsizetype(query.size());
    qsizetype rare = 0;
    for (qsizetype i = 1; i < length; ++i) {
        if (m_byteCounts[uchar(query[i])] < m_byteCounts[uchar(query[rare])])
            rare = i;
    }
    if (m_byteCounts[uchar(query[rare])] * rareByteShare > m_text.size())
        return static_cast<const char*>(memmem(haystack, size_t(size), query.data(), query.size()));
    const char* const end = haystack + size;
    for (const char* from = haystack + rare; from < end;) {
        const auto* hit = static_cast<const char*>(memchr(from, query[rare], size_t(end - from)));
        if (!hit)
            return nullptr;
        const char* start = hit - rare;
        if (start + length <= end && std::memcmp(start, query.data(), query.size()) == 0)
            return start;
        from = hit + 1;
    }
    return nullptr;
}

qsizetype ShortcutTextIndex::firstMatch(std::string_view query, qsizetype from, qsizetype to) const {
    if (from >= to || query.empty())
        return -1;
    const qsizetype begin = m_starts.at(from);
    const char* stretch = m_text.constData() + begin;
    const char* found = find(stretch, m_starts.at(to) - begin, query);
    if (!found)
        return -1;
    // The row whose span holds the match: the last start at or before it.
    const auto it = std::upper_bound(m_starts.cbegin() + from, m_starts.cbegin() + to, begin + (found - stretch));
    return qsizetype(it - m_starts.cbegin()) - 1;
}

}  // namespace nubo
