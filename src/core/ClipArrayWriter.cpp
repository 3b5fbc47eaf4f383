#include "core/ClipArrayWriter.h"

#include "core/CollectionDefinition.h"
#include "core/ParallelJsonArray.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nubo {

namespace {

// Stores the next eight units as bytes when all of them are printable ASCII
// that needs no escape; false (and nothing stored) otherwise.
inline bool copyPlainEight(const char16_t* units, char* out) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    // Signed lanes: units of 0x8000 and above count as below 0x20.
    const __m128i outside = _mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7f)));
    const __m128i escaped = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('"')), _mm_cmpeq_epi16(v, _mm_set1_epi16('\\')));
    if (_mm_movemask_epi8(_mm_or_si128(outside, escaped))) return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
    return true;
#else
    for (int i = 0; i < 8; ++i)
        if (units[i] < 0x20 || units[i] >= 0x80 || units[i] == u'"' || units[i] == u'\\') return false;
    for (int i = 0; i < 8; ++i) out[i] = char(units[i]);
    return true;
#endif
}

// The most bytes `text` takes as a JSON string: an escaped control unit takes
// six, every other unit at most three.
qsizetype quotedRoom(const QString& text) { return 2 + 6 * text.size(); }

qsizetype quotedRoom(const QStringList& list) {
    qsizetype room = 2;
    for (const QString& text : list) room += 1 + quotedRoom(text);
    return room;
}

// Writes JSON into room reserved beforehand (see reserved()), so the many
// small pieces of a record cost no growth checks.
class Cursor {
public:
    explicit Cursor(char* at) : m_p(at) {}
    char* at() const { return m_p; }

    void raw(QByteArrayView bytes) {
        std::memcpy(m_p, bytes.data(), size_t(bytes.size()));
        m_p += bytes.size();
    }

    // `text` quoted and escaped, straight from its UTF-16 units: most texts
    // are ASCII and need no UTF-8 copy; a run of other characters is converted
    // by toUtf8(), so the bytes are those of text.toUtf8() escaped.
    void quoted(const QString& text) {
        static const char hex[] = "0123456789abcdef";
        const auto* units = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype size = text.size();
        char* p = m_p;
        *p++ = '"';
        for (qsizetype i = 0; i < size;) {
            while (i + 8 <= size && copyPlainEight(units + i, p)) {
                i += 8;
                p += 8;
            }
            if (i == size) break;
            const char16_t c = units[i];
            if (c >= 0x80) {
                qsizetype end = i + 1;
                while (end < size && units[end] >= 0x80) ++end;
                const QByteArray wide = QStringView(units + i, end - i).toUtf8();
                std::memcpy(p, wide.constData(), size_t(wide.size()));
                p += wide.size();
                i = end;
                continue;
            }
            ++i;
            if (c >= 0x20 && c != u'"' && c != u'\\') {
                *p++ = char(c);
                continue;
            }
            *p++ = '\\';
            switch (c) {
            case u'"': *p++ = '"'; break;
            case u'\\': *p++ = '\\'; break;
            case u'\n': *p++ = 'n'; break;
            case u'\r': *p++ = 'r'; break;
            case u'\t': *p++ = 't'; break;
            case u'\b': *p++ = 'b'; break;
            case u'\f': *p++ = 'f'; break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = hex[c >> 4];
                *p++ = hex[c & 0xf];
            }
        }
        *p++ = '"';
        m_p = p;
    }

    void strings(const QStringList& list) {
        *m_p++ = '[';
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i) *m_p++ = ',';
            quoted(list[i]);
        }
        *m_p++ = ']';
    }

    // The id in upper case, as the record's JSON has it.
    void uuid(const QUuid& id) {
        static const char hex[] = "0123456789ABCDEF";
        const auto put = [&](quint64 value, int digits) {
            for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *m_p++ = hex[(value >> shift) & 0xf];
        };
        *m_p++ = '"';
        put(id.data1, 8);
        *m_p++ = '-';
        put(id.data2, 4);
        *m_p++ = '-';
        put(id.data3, 4);
        *m_p++ = '-';
        put(id.data4[0], 2);
        put(id.data4[1], 2);
        *m_p++ = '-';
        for (int i = 2; i < 8; ++i) put(id.data4[i], 2);
        *m_p++ = '"';
    }

private:
    char* m_p;
};

// Appends to `out` what `write` puts into a Cursor, given at most `room` bytes.
template <typename Write>
void appendWritten(QByteArray& out, qsizetype room, Write write) {
    const qsizetype start = out.size();
    if (out.capacity() - start < room) out.reserve(std::max(start + room, 2 * out.capacity()));
    out.resize(start + room);
    Cursor cursor(out.data() + start);
    write(cursor);
    out.resize(cursor.at() - out.constData());
}

// Every member name and fixed value of a record fits in this.
constexpr qsizetype clipFrame = 320;

qsizetype clipRoom(const Clip& clip) {
    qsizetype room = clipFrame + quotedRoom(clip.key) + quotedRoom(clip.name) + quotedRoom(clip.text) +
                     quotedRoom(clip.group) + quotedRoom(clip.files);
    if (clip.groups) room += quotedRoom(*clip.groups);
    for (const auto* text : {&clip.appBundleIdentifier, &clip.appPath, &clip.webURL, &clip.defaultMediaArticle})
        if (*text) room += quotedRoom(**text);
    return room;
}

void writeClip(Cursor& out, const Clip& clip) {
    out.raw("{\"id\":");
    out.uuid(clip.id);
    out.raw(",\"key\":");
    out.quoted(clip.key);
    out.raw(",\"name\":");
    out.quoted(clip.name);
    out.raw(",\"text\":");
    out.quoted(clip.text);
    out.raw(",\"group\":");
    out.quoted(clip.group);
    out.raw(",\"files\":");
    out.strings(clip.files);
    // Optional fields: written only when they hold a value, never as null.
    auto boolean = [&](QByteArrayView member, const std::optional<bool>& value) {
        if (!value) return;
        out.raw(member);
        out.raw(*value ? QByteArrayView("true") : QByteArrayView("false"));
    };
    auto string = [&](QByteArrayView member, const std::optional<QString>& value) {
        if (!value) return;
        out.raw(member);
        out.quoted(*value);
    };
    boolean(",\"directMediaPaste\":", clip.directMediaPaste);
    if (clip.groups) {
        out.raw(",\"groups\":");
        out.strings(*clip.groups);
    }
    string(",\"appBundleIdentifier\":", clip.appBundleIdentifier);
    string(",\"appPath\":", clip.appPath);
    boolean(",\"isMathResult\":", clip.isMathResult);
    string(",\"webURL\":", clip.webURL);
    string(",\"defaultMediaArticle\":", clip.defaultMediaArticle);
    out.raw("}");
}

}  // namespace

void appendJsonString(QByteArray& out, const QString& text) {
    appendWritten(out, quotedRoom(text), [&](Cursor& cursor) { cursor.quoted(text); });
}

namespace {

// Every member name and fixed value of a collection record, the number included, fits in this.
constexpr qsizetype recordFrame = 160;

qsizetype recordRoom(const CollectionRecord& record) {
    qsizetype room = recordFrame + quotedRoom(record.id) + quotedRoom(record.collection) + quotedRoom(record.name) +
                     quotedRoom(record.alias) + quotedRoom(record.files);
    for (auto it = record.values.cbegin(); it != record.values.cend(); ++it)
        room += 2 + quotedRoom(it.key()) + quotedRoom(it.value());
    return room;
}

// A number as QJsonDocument writes it: whole values as integers, others in the shortest form.
QByteArray jsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    if (std::trunc(value) == value && std::fabs(value) < 9.2e18) return QByteArray::number(qint64(value));
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

// The members in the order QJsonDocument writes toJson(record), so the bytes
// stay as they were.
void writeRecord(Cursor& out, const CollectionRecord& record) {
    out.raw("{\"alias\":");
    out.quoted(record.alias);
    out.raw(",\"collection\":");
    out.quoted(record.collection);
    out.raw(",\"files\":");
    out.strings(record.files);
    out.raw(",\"id\":");
    out.quoted(record.id);
    out.raw(",\"name\":");
    out.quoted(record.name);
    out.raw(",\"updatedAt\":");
    out.raw(jsonNumber(referenceDateSeconds(record.updatedAt)));
    out.raw(",\"values\":{");
    for (auto it = record.values.cbegin(); it != record.values.cend(); ++it) {
        if (it != record.values.cbegin()) out.raw(",");
        out.quoted(it.key());
        out.raw(":");
        out.quoted(it.value());
    }
    out.raw("}}");
}

// The array of `write(item)` with `room(item)` bytes at most each, encoded in
// parallel runs of whole items.
template <typename T, typename Room, typename Write>
QByteArray encodeInParts(const QList<T>& items, Room room, Write write) {
    const int parts = ParallelJsonArray::partsFor(items.size());
    QList<QByteArray> pieces(parts);
    ParallelJsonArray::run(parts, [&](int part) {
        const qsizetype begin = items.size() * part / parts;
        const qsizetype end = items.size() * (part + 1) / parts;
        QByteArray& out = pieces[part];
        out.reserve((end - begin) * 400);
        for (qsizetype i = begin; i < end; ++i) {
            appendWritten(out, 1 + room(items[i]), [&](Cursor& cursor) {
                if (i > begin) cursor.raw(",");
                write(cursor, items[i]);
            });
        }
    });
    qsizetype total = 2 + parts;
    for (const QByteArray& piece : pieces) total += piece.size();
    QByteArray json;
    json.reserve(total);
    json.append('[');
    bool first = true;
    for (const QByteArray& piece : pieces) {
        if (piece.isEmpty()) continue;
        if (!first) json.append(',');
        json.append(piece);
        first = false;
    }
    json.append(']');
    return json;
}

}  // namespace

QByteArray encodeClipArray(const QList<Clip>& clips) { return encodeInParts(clips, clipRoom, writeClip); }

QByteArray encodeCollectionRecordArray(const QList<CollectionRecord>& records) {
    return encodeInParts(records, recordRoom, writeRecord);
}

}  // namespace nubo
