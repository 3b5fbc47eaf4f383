#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The code a builder result is named and saved under, built from the app's
// command prefix and the values filled into its command slots.
namespace nubo {

inline constexpr int mostShortcutKeyCharacters = 40;

// The slots in force: the user's order once there is one, else the default order.
QStringList commandSlots(const QStringList& formulaOrder, bool formulaInitialized,
                         const QStringList& formulaTokens);

// "Collection: " and "Variable: " slots give their value (trimmed, every run of
// characters other than A-Z, a-z, 0-9 as one "-"; a slot without an entry gives
// nothing); the values joined with "-" follow the prefix as stored; at most 40
// characters, an emoji never split. Without the leading "/"; may be empty.
QString shortcutKey(const QStringList& slotOrder, const QMap<QString, QString>& collectionValues,
                    const QMap<QString, QString>& inputValues, const QString& shortcutPrefix);

}  // namespace nubo
