#include "builder/commands/BuilderCandidateCache.h"

#include "core/DB.h"

namespace nubo {

BuilderCandidateCache::BuilderCandidateCache(const DB& db, QObject* parent) : QObject(parent), m_db(db) {
    connect(&db, &DB::clipsChanged, this, [this] { m_index.reset(); });
    connect(&db, &DB::collectionRecordsChanged, this, [this] { m_index.reset(); });
}

const BuilderCandidateIndex& BuilderCandidateCache::index() {
    if (!m_index) m_index.emplace(m_db.clips(), m_db.collectionRecords());
    return *m_index;
}

std::optional<CustomBuilderCommand> BuilderCandidateCache::recognise(const QString& text, Defaults& defaults) {
    if (!startsWithBuilderPrefix(text, defaults)) return std::nullopt;
    return customBuilderCommand(text, index(), defaults);
}

}  // namespace nubo
