/*
 * Checks the free functions that feed the picker's category and collection pop-ups and pick out
 * the clip a builder has just made. The tests share three constant lists, collections, hidden
 * names and definitions, whose spellings differ in case on purpose, so that each expected value
 * also shows where case matters. Names of collections are compared without regard to case, while
 * categories are compared exactly.
 */
#include "core/Clip.h"
#include "core/CollectionDefinition.h"
#include "picker/PickerFilters.h"

#include <gtest/gtest.h>

using namespace nubo;
using namespace pickerFilters;

namespace {

CollectionDefinition definition(const QString& name, const QString& category) {
    CollectionDefinition d;
    d.name = name;
    d.category = category;
    return d;
}

const QStringList collections{"Clients", "Recipes", "Secret", "Travel"};
const QStringList hidden{"secret"};
// The spellings carry the test: "clients" has to match the collection "Clients", while "Home" and
// "home" are two different categories.
const QList<CollectionDefinition> definitions{definition("clients", "Work"), definition("Recipes", "Home"),
                                              definition("Secret", "Work"), definition("Travel", "home")};

// "Work" stands in two definitions and is listed once. "Home" and "home" both stay, because
// duplicates are dropped by exact spelling.
TEST(PickerFilters, ListsCategoriesOncePerSpellingAfterAllCategories) {
    EXPECT_EQ(popupCategories(collections, definitions), (QStringList{"All categories", "Home", "home", "Work"}));
}

// Secret belongs to "Work" but is missing from that row because showHidden is off. Asking for
// hidden ones only does not shorten the list to them: it offers the same choices as showHidden,
// visible collections included. A category without collections still leaves the entry for all
// collections.
TEST(PickerFilters, OffersCollectionsOfTheCategoryAndHiddenOnesOnlyWhenAskedFor) {
    struct Case {
        QString category;
        bool showHidden;
        bool hiddenOnly;
        QStringList expected;
    };
    const Case cases[] = {
        {allCategories, false, false, {allCollections, "Clients", "Recipes", "Travel"}},
        {allCategories, true, false, {allCollections, "Clients", "Recipes", "Secret", "Travel"}},
        {allCategories, false, true, {allCollections, "Clients", "Recipes", "Secret", "Travel"}},
        {"Work", false, false, {allCollections, "Clients"}},
        {"Home", false, false, {allCollections, "Recipes"}},   // categories compare exactly
        {"Nothing", true, false, {allCollections}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pickerCollectionChoices(collections, hidden, definitions, c.category, c.showHidden, c.hiddenOnly),
                  c.expected)
            << c.category.toStdString() << c.showHidden << c.hiddenOnly;
}

// A filter that is kept comes back as it was passed in: "clients" stays "clients" and does not
// become "Clients". A filter that no longer fits falls back to all collections. "Gone" is reset
// even with hidden collections shown, as it is not in the list at all.
TEST(PickerFilters, RepairsTheCollectionFilter) {
    struct Case {
        const char* what;
        QString got;
        QString expected;
    };
    const Case cases[] = {
        {"opening: visible, other case", collectionFilterOnOpening("clients", false, collections, hidden), "clients"},
        {"opening: hidden", collectionFilterOnOpening("Secret", false, collections, hidden), allCollections},
        {"opening: hidden but shown", collectionFilterOnOpening("Secret", true, collections, hidden), "Secret"},
        {"opening: deleted", collectionFilterOnOpening("Gone", true, collections, hidden), allCollections},
        {"opening: all", collectionFilterOnOpening(allCollections, false, collections, hidden), allCollections},
        {"category: all keeps", collectionFilterForCategory("Recipes", allCategories, collections, definitions),
         "Recipes"},
        {"category: member keeps", collectionFilterForCategory("recipes", "Home", collections, definitions),
         "recipes"},
        {"category: other resets", collectionFilterForCategory("Recipes", "Work", collections, definitions),
         allCollections},
        {"hidden: off resets", collectionFilterForHidden("SECRET", false, hidden), allCollections},
        {"hidden: on keeps", collectionFilterForHidden("Secret", true, hidden), "Secret"},
        {"hidden: visible keeps", collectionFilterForHidden("Travel", false, hidden), "Travel"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// Two keys differ only in case, so the name "first" shows that the earlier clip in the list wins.
TEST(PickerFilters, FindsTheBuilderResultByItsCodeIgnoringCase) {
    const QList<Clip> clips{Clip{.key = "/other"}, Clip{.key = "/invoice-7", .name = "first"},
                            Clip{.key = "/Invoice-7", .name = "second"}};
    EXPECT_EQ(generatedBuilderClip(clips, "Invoice-7")->name, "first");
    EXPECT_FALSE(generatedBuilderClip(clips, "/invoice-7"));   // the key comes without its "/"
    EXPECT_FALSE(generatedBuilderClip(clips, "missing"));
}

}  // namespace
