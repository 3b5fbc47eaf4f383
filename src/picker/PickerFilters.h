#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

struct Clip;
struct CollectionDefinition;

// The picker's filter rules over plain lists, so the popup's reactions stay thin.
// "All collections" and "All categories" mean no filter; collection names are
// otherwise compared ignoring case, categories exactly.
namespace pickerFilters {
inline const QString allCollections = QStringLiteral("All collections");
inline const QString allCategories = QStringLiteral("All categories");
}  // namespace pickerFilters

// The category of a collection, with the first definition of that name (ignoring case), if any.
QString pickerCollectionCategory(const QString& collection, const QList<CollectionDefinition>& definitions);

// "All categories" followed by the distinct categories of the collections (case kept apart),
// sorted ignoring case.
QStringList popupCategories(const QStringList& collections, const QList<CollectionDefinition>& definitions);

// The entries of the collection menu: "All collections", then the collections, in
// store order, that may be shown (not hidden, unless hidden ones are asked for)
// and that belong to `category`.
QStringList pickerCollectionChoices(const QStringList& collections, const QStringList& hidden,
                                    const QList<CollectionDefinition>& definitions, const QString& category,
                                    bool showHidden, bool showHiddenOnly);

// The collection filter when the popup opens: a hidden one (while hidden
// collections are not shown) or one that no longer exists falls back to "All collections".
QString collectionFilterOnOpening(const QString& collection, bool showHidden, const QStringList& collections,
                                  const QStringList& hidden);

// After the category changed: the filter stays only when it names a collection
// of that category (any filter stays under "All categories").
QString collectionFilterForCategory(const QString& collection, const QString& category,
                                    const QStringList& collections,
                                    const QList<CollectionDefinition>& definitions);

// After "Show hidden" or the hidden list changed: a hidden filter falls back
// unless hidden collections are shown.
QString collectionFilterForHidden(const QString& collection, bool showHidden, const QStringList& hidden);

// The shortcut a finished builder run reports by its code (without "/"): the
// first shortcut whose code is "/" + key, ignoring case.
std::optional<Clip> generatedBuilderClip(const QList<Clip>& clips, const QString& key);

}  // namespace nubo
