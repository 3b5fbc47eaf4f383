/*
 * Decides which categories and collections the picker offers and which collection filter survives
 * a change, working only on the lists passed in and keeping no state. The three collectionFilter
 * functions answer with either the filter they were given, in its own spelling, or allCollections,
 * so a caller can use the result directly. Category tests go through pickerCollectionCategory,
 * which keeps menu and filter in agreement.
 */
#include "picker/PickerFilters.h"

#include "core/BuiltInCollections.h"
#include "core/Clip.h"
#include "core/Collation.h"
#include "core/CollectionDefinition.h"
#include "core/TriggerGrammar.h"

#include <algorithm>

namespace nubo {

using namespace pickerFilters;

namespace {

bool namesOneOf(const QString& name, const QStringList& names) {
    return names.contains(name, Qt::CaseInsensitive);
}

}  // namespace

QString pickerCollectionCategory(const QString& collection, const QList<CollectionDefinition>& definitions) {
    const auto it = std::find_if(definitions.cbegin(), definitions.cend(), [&](const CollectionDefinition& d) {
        return d.name.compare(collection, Qt::CaseInsensitive) == 0;
    });
    // A collection without a definition passes null; otherwise the pointer refers into the
    // caller's list.
    return collectionCategory(collection, it == definitions.cend() ? nullptr : &*it);
}

QStringList popupCategories(const QStringList& collections, const QList<CollectionDefinition>& definitions) {
    QStringList categories;
    for (const QString& name : collections) {
        const QString category = pickerCollectionCategory(name, definitions);
        if (!categories.contains(category)) categories << category;
    }
    const QCollator collator = caseInsensitiveCollator();
    // Stable, so categories the collator finds equal keep the order in which their collections
    // came. The catch-all entry is added after sorting to stay first: "work", "Alpha" becomes "All
    // categories", "Alpha", "work".
    std::stable_sort(categories.begin(), categories.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    categories.prepend(allCategories);
    return categories;
}

QStringList pickerCollectionChoices(const QStringList& collections, const QStringList& hidden,
                                    const QList<CollectionDefinition>& definitions, const QString& category,
                                    bool showHidden, bool showHiddenOnly) {
    QStringList choices{allCollections};
    for (const QString& name : collections) {
        // Either flag lets hidden names through; showHiddenOnly does not drop the visible ones
        // here.
        if (!showHidden && !showHiddenOnly && namesOneOf(name, hidden)) continue;
        if (category != allCategories && pickerCollectionCategory(name, definitions) != category) continue;
        choices << name;
    }
    return choices;
}

QString collectionFilterOnOpening(const QString& collection, bool showHidden, const QStringList& collections,
                                  const QStringList& hidden) {
    // The hidden test comes first, because a hidden collection may still be in the list and would
    // pass the next test.
    if (!showHidden && namesOneOf(collection, hidden)) return allCollections;
    if (collection == allCollections || namesOneOf(collection, collections)) return collection;
    return allCollections;
}

QString collectionFilterForCategory(const QString& collection, const QString& category,
                                    const QStringList& collections,
                                    const QList<CollectionDefinition>& definitions) {
    if (category == allCategories) return collection;
    // The name must be found and also lie in the category, so one absent from the list falls back
    // too.
    for (const QString& name : collections) {
        if (name.compare(collection, Qt::CaseInsensitive) == 0 &&
            pickerCollectionCategory(name, definitions) == category)
            return collection;
    }
    return allCollections;
}

QString collectionFilterForHidden(const QString& collection, bool showHidden, const QStringList& hidden) {
    return !showHidden && namesOneOf(collection, hidden) ? allCollections : collection;
}

std::optional<Clip> generatedBuilderClip(const QList<Clip>& clips, const QString& key) {
    const QString code = normalizedTrigger(QStringLiteral("/") + key);
    for (const Clip& clip : clips)
        if (clip.key.compare(code, Qt::CaseInsensitive) == 0) return clip;
    return std::nullopt;
}

}  // namespace nubo
