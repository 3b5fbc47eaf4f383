#pragma once

#include "core/Clip.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <string_view>

namespace nubo {

struct CollectionRecord;

// The text of every row the picker can list, case-folded once into one UTF-8
// buffer, so that a plain query costs one byte search over a stretch of rows
// instead of three case-insensitive searches per row. One index holds the
// shortcuts (code, name, text), another the collection records (code, row
// text). Immutable once built; built off the main thread from a snapshot.
class ShortcutTextIndex {
public:
    // Ends every field: a query without it cannot match across two fields.
    static constexpr char separator = '\0';

    explicit ShortcutTextIndex(const QList<Clip>& clips);
    explicit ShortcutTextIndex(const QList<CollectionRecord>& records);

    // The query as the index holds text: each UTF-16 unit folded on its own,
    // the way a case-insensitive QStringMatcher compares units, then UTF-8.
    // Empty when searching the index would not answer exactly as matching
    // each field would: an empty query, the separator, surrogates (the
    // matcher folds a pair as one code point) and U+FFFD (the index's
    // stand-in for a lone surrogate).
    static QByteArray searchableQuery(QStringView query);

    qsizetype size() const { return m_starts.size() - 1; }
    // Position of the first row in [from, to) whose text holds the query
    // (from searchableQuery); -1 if none.
    qsizetype firstMatch(std::string_view query, qsizetype from, qsizetype to) const;

private:
    // A byte rarer than one in this many of the index's bytes leads the search.
    static constexpr qsizetype rareByteShare = 50;

    void appendField(QStringView text);
    void countBytes();
    const char* find(const char* haystack, qsizetype size, std::string_view query) const;

    QByteArray m_text;
    QList<qsizetype> m_starts;   // where each row begins, then the end of the buffer
    std::array<qsizetype, 256> m_byteCounts{};   // how often each byte occurs in m_text
};

// The text a collection record's row shows: its name, then one
// "field: value" line per field in ascending order of the field names.
// Reuses the buffer it is given.
void writeRecordRowText(const CollectionRecord& record, QString& text);

}  // namespace nubo
