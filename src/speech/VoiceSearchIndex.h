#pragma once

#include "core/Clip.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace nubo {

// What the voice card offers for the words heard so far: the first five
// shortcuts whose key, name, text or one of whose collections contains them,
// and the first collection that does, all ignoring case. The shortcuts'
// lowercased texts are laid end to end once per list, in the background, so
// each partial phrase costs one fast scan of one buffer.
class VoiceSearchIndex {
public:
    static constexpr int matchLimit = 5;

    // The live phrase while one is being heard, else the last finished one; trimmed.
    static QString query(const QString& liveQuery, const QString& finalQuery);

    void setClips(QList<Clip> clips);
    void setCollections(QStringList collections);
    const QList<Clip>& clips() const { return m_clips; }

    QList<Clip> matches(const QString& query) const;
    std::optional<QString> collectionSuggestion(const QString& query) const;

    // Built off the main thread.
    struct Haystack {
        QByteArray text;                  // UTF-8, one shortcut after another
        std::vector<qsizetype> starts;    // where each shortcut begins, plus the end
        std::array<qsizetype, 256> byteCounts{};   // the search hops between the query's rarest byte
    };

private:
    QList<Clip> m_clips;
    QStringList m_collections;
    QFuture<Haystack> m_haystack;
    // The last query that was scanned to the end, and every shortcut it matched:
    // a phrase that grows from it can only match among those.
    mutable QByteArray m_lastNeedle;
    mutable std::vector<qsizetype> m_lastMatches;
};

}  // namespace nubo
