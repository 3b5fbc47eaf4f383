#pragma once

#include <QString>
#include <QStringList>

namespace nubo {

class Defaults;
struct CollectionDefinition;

// The fixed vocabulary around collection names: the collections every profile
// has, the categories they are grouped under, and how a collection is presented.
// Symbol names are data (names of the icon set); drawing them is the views' concern.

// The sixteen collections that always exist, in their fixed order (the order picks accents).
const QStringList& builtInCollections();
// The fourteen built-in categories; "System generated" holds every built-in collection.
const QStringList& wexaCollectionCategories();
// The lower-case names of the collections whose shortcuts are really records.
const QStringList& recordLikeCollections();
bool isRecordLikeCollection(const QString& name);
// One hundred symbol names offered as builder app icons.
const QStringList& wexaAppIconSymbols();

// A category from keywords in the name and context (usually the definition's
// description); "Utilities" when none matches. Keywords match inside words.
QString suggestedWexaCategory(const QString& name, const QString& context);

// The built-in categories followed by the user's own ("wexaCustomCollectionCategories"),
// minus those that repeat a built-in one.
QStringList allCollectionCategories();
QStringList allCollectionCategories(const Defaults& defaults);

// Built-in collections are always "System generated"; otherwise the definition's
// non-empty category, else a suggestion from the name and the definition's description.
QString collectionCategory(const QString& name, const CollectionDefinition* definition = nullptr);

QString collectionSymbol(const QString& name);

// The palette of collection accents, in the order the built-in collections cycle through it.
enum class AccentColor { purple, blue, cyan, pink, orange, indigo, teal, green };
AccentColor collectionAccent(const QString& name);

// A builder app's icon from keywords in its name, else a stable pick by a hash of the name.
QString automaticAppIcon(const QString& name);

}  // namespace nubo
