/*
 * Derives lists from the copied editor fields: the input names, the default slot order and the
 * records a run draws on. The slot order builds on the input names, and the record choice is a
 * free function so that it also works without a snapshot. Nothing here changes the snapshot.
 */
#include "builder/output/BuilderEditorSnapshot.h"

#include "builder/output/OutputKey.h"

#include <algorithm>

namespace nubo {

QStringList BuilderEditorSnapshot::variableList() const {
    QStringList names;
    for (const QString& piece : variableNames.split(u',')) {
        const QString name = piece.trimmed();
        if (!name.isEmpty()) names << name;
    }
    return names;
}

QStringList BuilderEditorSnapshot::formulaTokens() const {
    QStringList tokens{QStringLiteral("Action: ") +
                       (shortcutPrefix.isEmpty() ? QStringLiteral("your-action") : shortcutPrefix)};
    // A set has no fixed order, so the names are sorted to give the same slots on each call.
    QStringList collections(selectedCollections.begin(), selectedCollections.end());
    std::sort(collections.begin(), collections.end());
    for (const QString& collection : collections) tokens << QStringLiteral("Collection: ") + collection;
    for (const QString& variable : variableList()) tokens << QStringLiteral("Variable: ") + variable;
    return tokens;
}

QStringList BuilderEditorSnapshot::activeSlots() const {
    return commandSlots(formulaOrder, formulaInitialized, formulaTokens());
}

QList<Clip> sourceRecords(const QSet<QString>& recordIDs, const QSet<QString>& collections, const QList<Clip>& clips) {
    QList<Clip> records;
    // Chosen records win outright: if none of the ids matches a clip, the result is empty and the
    // collections are not consulted.
    if (!recordIDs.isEmpty()) {
        // Compared as ids, so the profile's shortcuts need no text form each;
        // only exact text forms name a record.
        QSet<QUuid> picks;
        for (const QString& id : recordIDs) {
            const QUuid uuid = QUuid::fromString(id);
            // fromString also accepts lower-case and braced forms; writing the id back and
            // comparing drops those.
            if (uuid.toString(QUuid::WithoutBraces).toUpper() == id) picks.insert(uuid);
        }
        for (const Clip& clip : clips)
            if (picks.contains(clip.id)) records << clip;
        return records;
    }
    // Testing per clip lists a clip once even when it is in several of the collections.
    for (const Clip& clip : clips)
        if (std::any_of(collections.cbegin(), collections.cend(),
                        [&](const QString& name) { return clip.inCollection(name); }))
            records << clip;
    return records;
}

QList<Clip> BuilderEditorSnapshot::previewSourceRecords() const {
    return sourceRecords(selectedRecordIDs, selectedCollections, clips);
}

}  // namespace nubo
