/*
 * Recognises builder commands through an index kept between calls: a store signal only drops it,
 * and the next text with a builder prefix builds it again.
 */
#include "builder/commands/BuilderCandidateCache.h"

#include "core/DB.h"

namespace nubo {

BuilderCandidateCache::BuilderCandidateCache(const DB& db, QObject* parent) : QObject(parent), m_db(db) {
    connect(&db, &DB::clipsChanged, this, [this] { m_index.reset(); });
    connect(&db, &DB::collectionRecordsChanged, this, [this] { m_index.reset(); });
}

std::optional<CustomBuilderCommand> BuilderCandidateCache::recognise(const QString& text, Defaults& defaults) {
    // Text without a builder prefix leaves here, before it can cost an index build.
    if (!startsWithBuilderPrefix(text, defaults)) return std::nullopt;
    // Only the apps' source collections are indexed; an app edit may name others.
    QSet<QString> wanted = builderSourceCollections(defaults);
    if (!m_index || wanted != m_indexed) {
        // The index must be built before wanted is moved away below.
        m_index.emplace(m_db.clips(), m_db.collectionRecords(), wanted);
        m_indexed = std::move(wanted);
    }
    return customBuilderCommand(text, *m_index, defaults);
}

}  // namespace nubo
