/*
 * Finds the shortcuts and the collection that fit a spoken phrase. Setting the shortcuts starts a
 * background task that joins their lowercased fields into one byte buffer and notes where each
 * shortcut starts. A lookup waits for that buffer, then either scans it or, when the phrase has
 * grown from the last fully scanned one, checks just the shortcuts that matched before. That
 * remembered phrase and its matches belong to one list, so they are dropped whenever the list is
 * replaced.
 */
#include "speech/VoiceSearchIndex.h"

#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>

namespace nubo {

namespace {

// Keeps a query from matching across the end of one field and the start of the next.
constexpr char fieldBreak = '\0';

VoiceSearchIndex::Haystack build(const QList<Clip>& clips) {
    const QLocale locale;
    VoiceSearchIndex::Haystack haystack;
    // The extra entry holds the end of the text, so that shortcut i always spans starts[i] to
    // starts[i + 1], the last one included.
    haystack.starts.reserve(std::size_t(clips.size()) + 1);
    for (const Clip& clip : clips) {
        haystack.starts.push_back(haystack.text.size());
        QStringList fields{clip.key, clip.name, clip.text};
        fields += clip.allGroups();
        for (const QString& field : fields) {
            haystack.text += locale.toLower(field).toUtf8();
            haystack.text += fieldBreak;
        }
    }
    haystack.starts.push_back(haystack.text.size());
    for (const char c : haystack.text) ++haystack.byteCounts[static_cast<unsigned char>(c)];
    return haystack;
}

// The next occurrence of `needle` at or after `from`. It hops from one
// occurrence of the needle's rarest byte to the next, which memchr finds many
// times faster than a general substring search walks through ordinary text.
const char* find(const VoiceSearchIndex::Haystack& haystack, std::size_t from, const QByteArray& needle) {
    const char* text = haystack.text.constData();
    const auto size = std::size_t(haystack.text.size());
    const auto length = std::size_t(needle.size());
    std::size_t rarest = 0;
    for (std::size_t i = 1; i < length; ++i)
        if (haystack.byteCounts[static_cast<unsigned char>(needle[i])] <
            haystack.byteCounts[static_cast<unsigned char>(needle[rarest])])
            rarest = i;
    // Starting `rarest` bytes in means that a hit is never closer than that to `from`, so the
    // subtraction below cannot drop under it.
    for (std::size_t at = from + rarest; at < size;) {
        const auto* hit = static_cast<const char*>(std::memchr(text + at, needle[rarest], size - at));
        if (!hit) return nullptr;
        const auto start = std::size_t(hit - text) - rarest;
        if (start + length <= size && std::memcmp(text + start, needle.constData(), length) == 0) return text + start;
        // Moves on by a single byte, not by the needle's length, so that overlapping candidates
        // are still tried.
        at = std::size_t(hit - text) + 1;
    }
    return nullptr;
}

}  // namespace

QString VoiceSearchIndex::query(const QString& liveQuery, const QString& finalQuery) {
    return (liveQuery.isEmpty() ? finalQuery : liveQuery).trimmed();
}

void VoiceSearchIndex::setClips(QList<Clip> clips) {
    m_clips = std::move(clips);
    m_lastNeedle.clear();
    m_lastMatches.clear();
    // The task works on its own implicitly shared copy of the list, so a later setClips cannot
    // change it underneath.
    m_haystack = QtConcurrent::run(build, m_clips);
}

void VoiceSearchIndex::setCollections(QStringList collections) { m_collections = std::move(collections); }

QList<Clip> VoiceSearchIndex::matches(const QString& query) const {
    QList<Clip> found;
    if (query.isEmpty() || m_clips.isEmpty()) return found;
    // Ready long before the first words are heard, unless the list just changed.
    const Haystack& haystack = m_haystack.result();
    const QByteArray needle = QLocale().toLower(query).toUtf8();
    const char* text = haystack.text.constData();
    const auto inClip = [&](qsizetype index) {
        const auto start = std::size_t(haystack.starts[std::size_t(index)]);
        const auto end = std::size_t(haystack.starts[std::size_t(index) + 1]);
        return std::search(text + start, text + end, needle.cbegin(), needle.cend()) != text + end;
    };

    std::vector<qsizetype> matched;
    // A shortcut that contains the longer needle must contain the shorter one too: after "mail"
    // was scanned to the end, "email" needs no look beyond the shortcuts kept for "mail".
    if (!m_lastNeedle.isEmpty() && needle.contains(m_lastNeedle)) {
        for (const qsizetype index : m_lastMatches)
            if (inClip(index)) matched.push_back(index);
    } else {
        const auto size = std::size_t(haystack.text.size());
        std::size_t from = 0;
        // Collects up to six matches, one more than is returned; the sixth proves that the list
        // was cut short.
        while (matched.size() <= std::size_t(matchLimit) && from < size) {
            const char* hit = find(haystack, from, needle);
            if (!hit) break;
            // Finds the first start beyond the hit; the shortcut before it owns the hit. With
            // starts 0, 20, 45 a hit at 20 yields the entry 45 at position 2, hence shortcut 1.
            const auto next = std::upper_bound(haystack.starts.cbegin(), haystack.starts.cend(), qsizetype(hit - text));
            matched.push_back(qsizetype(next - haystack.starts.cbegin()) - 1);
            // Jumps to the next shortcut, so one with several hits is listed once.
            from = std::size_t(*next);
        }
    }
    // Only a scan that ended before the limit knows every match.
    const bool complete = matched.size() <= std::size_t(matchLimit);
    m_lastNeedle = complete ? needle : QByteArray();
    m_lastMatches = complete ? matched : std::vector<qsizetype>();
    for (std::size_t i = 0; i < matched.size() && found.size() < matchLimit; ++i) found << m_clips[matched[i]];
    return found;
}

std::optional<QString> VoiceSearchIndex::collectionSuggestion(const QString& query) const {
    if (query.isEmpty()) return std::nullopt;
    const QLocale locale;
    const QString needle = locale.toLower(query);
    for (const QString& name : m_collections)
        if (locale.toLower(name).contains(needle)) return name;
    return std::nullopt;
}

}  // namespace nubo
