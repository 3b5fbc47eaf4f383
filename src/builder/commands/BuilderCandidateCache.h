#pragma once

#include "builder/commands/BuilderCommandRecognition.h"

#include <QObject>

#include <optional>

namespace nubo {

class DB;
class Defaults;

// The candidate index of one store, rebuilt only after its shortcuts or
// records changed: recognition runs on every picker keystroke and every
// finished trigger, and a fresh index costs a walk over the whole library.
class BuilderCandidateCache : public QObject {
    Q_OBJECT
public:
    explicit BuilderCandidateCache(const DB& db, QObject* parent = nullptr);

    // customBuilderCommand() of `text` against the store, through the cached index.
    std::optional<CustomBuilderCommand> recognise(const QString& text, Defaults& defaults);

private:
    const DB& m_db;
    std::optional<BuilderCandidateIndex> m_index;
    QSet<QString> m_indexed;   // the source collections the index holds
};

}  // namespace nubo
