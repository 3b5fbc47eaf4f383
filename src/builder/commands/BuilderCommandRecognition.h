#pragma once

#include "builder/commands/CustomBuilderCommand.h"
#include "core/Clip.h"
#include "core/CollectionRecord.h"
#include "core/StringHash.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace nubo {

class Defaults;

// What a typed value may name in each collection: the codes of its shortcuts
// (without "/" or "\" at the ends) and the aliases of its records, with the
// distinct numbers of "-"-separated pieces they have, largest first. Recognition
// runs on every picker keystroke, so a caller may keep one index per data
// revision instead of scanning every shortcut and record per slot and call.
class BuilderCandidateIndex {
public:
    struct Candidates {
        std::unordered_set<QString, StringHash> folded;   // case-folded codes and aliases
        QList<int> pieceCounts;     // distinct, largest first
    };

    BuilderCandidateIndex() = default;
    // With `onlyCollections` (case-folded names) the other collections are left out:
    // recognition asks only for the source collections of the saved apps.
    BuilderCandidateIndex(const QList<Clip>& clips, const QList<CollectionRecord>& records,
                          const std::optional<QSet<QString>>& onlyCollections = std::nullopt);

    // The candidates of a collection, compared without regard to case; null when it has none.
    const Candidates* candidates(const QString& collection) const;

private:
    std::unordered_map<QString, Candidates, StringHash> m_byCollection;   // by case-folded collection name
};

// The builder command that `text` types, matched against the saved builder apps
// in the defaults, or nothing. The result may be incomplete when the text stops
// before the last slot. Reads the store afresh on each call; the only write is
// the one-time update of an older bill app's settings.
std::optional<CustomBuilderCommand> customBuilderCommand(const QString& text, const BuilderCandidateIndex& index,
                                                         Defaults& defaults);
std::optional<CustomBuilderCommand> customBuilderCommand(const QString& text, const QList<Clip>& clips,
                                                         const QList<CollectionRecord>& records, Defaults& defaults);

// The case-folded source collections of every saved builder app.
QSet<QString> builderSourceCollections(const Defaults& defaults);

// Whether `text` starts with a saved builder app's prefix: a cheap test that
// spares callers the candidate index for the codes that name no app at all.
bool startsWithBuilderPrefix(const QString& text, const Defaults& defaults);

// Brings an older bill app's stored settings up to date; does nothing for any other app.
void migrateLegacyBillBuilderSchema(const QString& app, Defaults& defaults);

}  // namespace nubo
