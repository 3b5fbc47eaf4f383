/*
 * Builds a result's code by letting each slot's label choose the map to read and the rest of the
 * slot serve as the lookup key, then joining the cleaned values in slot order behind the prefix.
 */
#include "builder/output/OutputKey.h"

#include "core/TextCharacters.h"

#include <QRegularExpression>

namespace nubo {

QStringList commandSlots(const QStringList& formulaOrder, bool formulaInitialized,
                         const QStringList& formulaTokens) {
    return formulaInitialized ? formulaOrder : formulaTokens;
}

QString shortcutKey(const QStringList& slotOrder, const QMap<QString, QString>& collectionValues,
                    const QMap<QString, QString>& inputValues, const QString& shortcutPrefix) {
    static const QLatin1String collectionSlot("Collection: "), variableSlot("Variable: ");
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9]+"));
    QStringList values;
    for (const QString& slot : slotOrder) {
        const QMap<QString, QString>* source = slot.startsWith(collectionSlot) ? &collectionValues
                                               : slot.startsWith(variableSlot) ? &inputValues
                                                                               : nullptr;
        // Slots with any other label add nothing, not even a separator.
        if (!source) continue;
        const auto found = source->constFind(slot.mid(source == &collectionValues ? collectionSlot.size()
                                                                                  : variableSlot.size()));
        if (found == source->constEnd()) continue;
        // Trimming first keeps outer spaces from turning into dashes: " Ann & Co " becomes
        // "Ann-Co".
        values << found->trimmed().replace(unsafe, QStringLiteral("-"));
    }
    QStringList parts;
    if (!shortcutPrefix.isEmpty()) parts << shortcutPrefix;
    const QString joined = values.join(u'-');
    if (!joined.isEmpty()) parts << joined;
    // The cut comes last and counts the prefix too, so a long prefix leaves less room for the
    // values.
    return leftCharacters(parts.join(u'-'), mostShortcutKeyCharacters);
}

}  // namespace nubo
