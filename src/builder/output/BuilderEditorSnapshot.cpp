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
    QStringList collections(selectedCollections.begin(), selectedCollections.end());
    std::sort(collections.begin(), collections.end());
    for (const QString& collection : collections) tokens << QStringLiteral("Collection: ") + collection;
    for (const QString& variable : variableList()) tokens << QStringLiteral("Variable: ") + variable;
    return tokens;
}

QStringList BuilderEditorSnapshot::activeSlots() const {
    return commandSlots(formulaOrder, formulaInitialized, formulaTokens());
}

QList<Clip> BuilderEditorSnapshot::previewSourceRecords() const {
    QList<Clip> records;
    for (const Clip& clip : clips) {
        const bool chosen =
            selectedRecordIDs.isEmpty()
                ? std::any_of(selectedCollections.begin(), selectedCollections.end(),
                              [&](const QString& c) { return clip.allGroups().contains(c, Qt::CaseInsensitive); })
                : selectedRecordIDs.contains(clip.id.toString(QUuid::WithoutBraces).toUpper());
        if (chosen) records << clip;
    }
    return records;
}

}  // namespace nubo
