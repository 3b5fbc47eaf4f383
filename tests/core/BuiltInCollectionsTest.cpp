/*
 * Pins the built-in collection names, categories, symbols and accents, and the rules that pick one
 * for a given name. Explicit matches come first, keyword rows next and a fallback last, with
 * letter case ignored but blanks kept. Most checks are plain calls with literal results; the
 * category list test also reads the user's own entries from an in-memory Defaults.
 */
#include "core/BuiltInCollections.h"
#include "core/CollectionDefinition.h"
#include "core/Defaults.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace nubo;

// Positions are checked as well as sizes, so inserting or moving an entry fails here even when the
// total stays right.
TEST(BuiltInCollections, VocabularyHasItsFixedSizeAndOrder) {
    EXPECT_EQ(builtInCollections().size(), 16);
    EXPECT_EQ(builtInCollections().at(8), "Products");
    EXPECT_EQ(builtInCollections().at(15), "Imported");
    EXPECT_EQ(wexaCollectionCategories().size(), 14);
    EXPECT_EQ(wexaCollectionCategories().first(), "System generated");
    EXPECT_EQ(wexaCollectionCategories().last(), "Other");
    EXPECT_EQ(wexaAppIconSymbols().size(), 100);
    // A set drops repeats, so a size of 100 shows that all symbols differ.
    EXPECT_EQ(QSet<QString>(wexaAppIconSymbols().begin(), wexaAppIconSymbols().end()).size(), 100);
    EXPECT_EQ(wexaAppIconSymbols().at(54), "building.2.fill");
    EXPECT_EQ(wexaAppIconSymbols().at(99), "party.popper.fill");
    EXPECT_TRUE(isRecordLikeCollection("Customers"));
    EXPECT_TRUE(isRecordLikeCollection("SUPPLIERS"));
    // The whole name has to match: neither the singular nor a leading blank is accepted.
    EXPECT_FALSE(isRecordLikeCollection("Customer"));
    EXPECT_FALSE(isRecordLikeCollection(" roles"));
}

// Name and context are both searched, and the earliest row with a hit wins, wherever the hit lies.
// For "Team tasks" the context decides, because its row comes before the one the name matches.
// Keywords also match inside words, and a text without any hit falls back to "Utilities".
TEST(BuiltInCollections, SuggestsCategoriesByTheFirstMatchingKeywordRow) {
    struct Case { const char* name; const char* context; const char* category; };
    const Case cases[] = {
        {"Team tasks", "staff onboarding", "HR & People"},   // row 3 before row 7
        {"Misc", "", "Utilities"},
        {"Syntax notes", "", "Finance & Billing"},            // "tax" inside a word
        {"Team leaders", "", "Sales & CRM"},
        {"Voice recorder", "", "Operations"},
        {"PHOTO Library", "", "Creative & Media"},
        {"Stuff", "A directory of partners", "Collections & Data"},
        {"Stuff", "weekly summary", "Productivity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(suggestedWexaCategory(c.name, c.context), c.category) << c.name << " / " << c.context;
}

// A built-in name wins even when a definition with its own category is passed along.
TEST(BuiltInCollections, CategoryOfACollectionPrefersBuiltInThenDefinitionThenKeywords) {
    CollectionDefinition marketing{.name = "Clients", .category = QString("Marketing")};
    // The category holds an empty string rather than nothing, yet it does not count as a choice,
    // so the keywords decide. The description then gives "Finance & Billing", where the name alone
    // gives "Sales & CRM".
    CollectionDefinition derived{.name = "Clients", .description = "Our invoices", .category = QString()};
    for (const char* builtIn : {"work", "IMPORTED", "Live & Dynamic"})
        EXPECT_EQ(collectionCategory(builtIn, &marketing), "System generated") << builtIn;
    EXPECT_EQ(collectionCategory("Clients", &marketing), "Marketing");
    EXPECT_EQ(collectionCategory("Clients", &derived), "Finance & Billing");
    EXPECT_EQ(collectionCategory("Clients"), "Sales & CRM");
}

TEST(BuiltInCollections, AllCategoriesAppendTheUsersOwnWithoutBuiltInRepeats) {
    Defaults defaults;   // in memory
    EXPECT_EQ(allCollectionCategories(defaults), wexaCollectionCategories());

    // "marketing" is dropped because it repeats a built-in category apart from case. The other
    // entries stay as stored: " Other" differs by its blank, and the user's own repeats and empty
    // entries are not filtered.
    defaults.setStringList("wexaCustomCollectionCategories", {"Travel", "marketing", "Travel", " Other", ""});
    QStringList expected = wexaCollectionCategories();
    expected << "Travel" << "Travel" << " Other" << "";
    EXPECT_EQ(allCollectionCategories(defaults), expected);

    defaults.setString("wexaCustomCollectionCategories", "Travel");   // not a list: nothing added
    EXPECT_EQ(allCollectionCategories(defaults), wexaCollectionCategories());
}

// Unknown names get "folder.fill" and purple. Since blanks are not trimmed, " work" counts as
// unknown too.
TEST(BuiltInCollections, SymbolsAndAccentsFollowTheirTables) {
    EXPECT_EQ(collectionSymbol("Sound & Media"), "photo.on.rectangle.angled");
    EXPECT_EQ(collectionSymbol("GIFs"), "play.rectangle");
    EXPECT_EQ(collectionSymbol("Clients"), "folder.fill");
    EXPECT_EQ(collectionSymbol(" work"), "folder.fill");
    EXPECT_EQ(collectionAccent("ai engines"), AccentColor::blue);
    EXPECT_EQ(collectionAccent("Products"), AccentColor::purple);
    EXPECT_EQ(collectionAccent("IMPORTED"), AccentColor::green);
    EXPECT_EQ(collectionAccent("Clients"), AccentColor::purple);
}

// Keywords are tried in a fixed order, so "Photo invoice maker" gets the photo icon despite
// "invoice". A name without a keyword is hashed to a position in the symbol list: "abc" lands on
// "building.2.fill", pinned above at index 54. "ABC" lands there too, so case must not enter the
// hash. Reordering the symbols would change the icons of existing names.
TEST(BuiltInCollections, PicksAppIconsByKeywordThenByStableHash) {
    struct Case { const char* name; const char* symbol; };
    const Case cases[] = {
        {"Photo invoice maker", "photo.fill"}, {"Billing letters", "doc.text.fill"},
        {"GIF studio", "play.rectangle.fill"}, {"Sales proposal", "doc.richtext.fill"},
        {"My collection", "square.stack.3d.up.fill"}, {"Audio notes", "waveform"},
        {"Email drafts", "envelope.fill"}, {"Customer care", "person.2.fill"},
        {"", "sparkles"}, {"abc", "building.2.fill"}, {"ABC", "building.2.fill"},
    };
    for (const auto& c : cases) EXPECT_EQ(automaticAppIcon(c.name), c.symbol) << c.name;
    // A long name keeps the hash in range; the pick is the same every time.
    const QString longName = QString(5000, u'\u00fe') + QStringLiteral("\U0001F600");
    // The name has 5002 UTF-16 units, the emoji being a surrogate pair, which is enough to expose
    // a hash that overflows into a negative index.
    EXPECT_TRUE(wexaAppIconSymbols().contains(automaticAppIcon(longName)));
    EXPECT_EQ(automaticAppIcon(longName), automaticAppIcon(longName));
}
