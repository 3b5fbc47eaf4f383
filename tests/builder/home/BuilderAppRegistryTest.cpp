/*
 * Checks how the app registry reads and changes its state in a Defaults store. Tests write raw
 * keys first (the JSON app list, the list of user-made names, per-app fields), then call the
 * registry and read the outcome back through it or straight from the store. The store is the only
 * link between test and registry, so keys have to be in place before the call that depends on
 * them. The later tests cover the search filter, the category and sample command derived from an
 * app's name and fields, and the landing order, which needs no store.
 */
#include "builder/home/BuilderAppRegistry.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "core/BuilderSettings.h"
#include "core/Defaults.h"
#include "core/support/SortLocales.h"

#include <gtest/gtest.h>

using namespace nubo;
namespace keys = nubo::builderStore;

namespace {

// The order counts: the seeding tests compare whole lists, and apps that were listed before are
// expected after these thirteen.
const QStringList seededNames = {"HBD",          "Wish",           "Bill",
                                 "Rewrite",      "Social Caption", "Product Launch Creative",
                                 "Event Invite", "Meeting Follow-up", "Customer Reply",
                                 "Payment Reminder", "Job Offer Letter", "Jain Festival Greeting",
                                 "Travel Itinerary"};

// Each test gets a fresh store. `defaults` has to stay declared before `registry`, because members
// are constructed in declaration order and the registry is built from the store.
class BuilderRegistry : public ::testing::Test {
protected:
    void list(const QString& json) { defaults.setString(keys::appsJSON, json); }
    void own(const QStringList& names) { defaults.setStringList(keys::userCreatedApps, names); }
    // The marker keeps a key that was never written apart from one that holds an empty string, a
    // difference several tests rely on.
    QString stored(const char* field, const QString& app) {
        return defaults.stringValue(keys::perApp(field, app)).value_or("<absent>");
    }

    Defaults defaults;
    BuilderAppRegistry registry{defaults};
};

}  // namespace

TEST_F(BuilderRegistry, UserAppsHidePresetsAndRetiredNamesUnlessTheUserMadeThem) {
    struct Case {
        const char* json;
        QStringList own;
        QStringList expected;
    };
    // In the first row "Bill" stays because the user's "bill" matches it regardless of case,
    // "Invoice" is hidden because the user did not make it, and "Mine" needs no entry since it is
    // no preset name. "collection builder" stays hidden even though the user's list names it.
    const Case cases[] = {
        {R"(["Bill","Invoice","Mine","collection builder"])", {"bill", "Collection Builder"}, {"Bill", "Mine"}},
        {R"(["Bill","Invoice","Mine"])", {}, {"Mine"}},
        {R"(["A",1])", {"A"}, {}},   // not a list of strings: nothing
        {"not json", {}, {}},
    };
    for (const Case& c : cases) {
        list(c.json);
        own(c.own);
        EXPECT_EQ(registry.userApps(), c.expected) << c.json;
    }
    defaults.setInt(keys::userCreatedApps, 3);   // another type counts as an empty list
    list(R"(["Bill"])");
    EXPECT_EQ(registry.userApps(), QStringList());
}

TEST_F(BuilderRegistry, AddingAnAppTrimsListsOnceAndSelectsIt) {
    // The listed "rewrite" already stands for the trimmed "Rewrite", so the JSON list keeps its
    // old spelling, while the user's list and the selection take the name as it was typed.
    list(R"(["rewrite"])");
    own({"other"});
    registry.addUtilityApp("  Rewrite \n");
    EXPECT_EQ(defaults.stringValue(keys::appsJSON), R"(["rewrite"])");
    EXPECT_EQ(defaults.stringList(keys::userCreatedApps), QStringList({"other", "Rewrite"}));
    EXPECT_EQ(registry.selectedApp(), "Rewrite");

    // Only whitespace trims down to an empty name, which leaves the selection alone.
    registry.addUtilityApp(" \t");
    EXPECT_EQ(registry.selectedApp(), "Rewrite");
    // A list that cannot be parsed counts as empty, so the next added app starts a new one.
    list("broken");
    registry.addUtilityApp("Fresh");
    EXPECT_EQ(defaults.stringValue(keys::appsJSON), R"(["Fresh"])");
}

TEST_F(BuilderRegistry, ANewActionTakesTheNextFreeNameWithItsEightKeys) {
    // "New action" and, regardless of case, "new action 2" are taken, which makes 3 the next free
    // number.
    list(R"(["New action","new action 2"])");
    // A leftover key of an unlisted app does not reserve its name; the new action overwrites it,
    // so "Image" becomes "PDF" below.
    defaults.setString(keys::perApp(keys::format, "New action 3"), "Image");
    EXPECT_EQ(registry.startNewAction(), "New action 3");
    EXPECT_EQ(registry.customApps(), QStringList({"New action", "new action 2", "New action 3"}));
    EXPECT_EQ(defaults.stringList(keys::userCreatedApps), QStringList({"New action 3"}));
    // These six must exist as empty strings, not be absent; with the format and the template style
    // they make eight.
    for (const char* field : {keys::prompt, keys::prefix, keys::variables, keys::collections, keys::outputCollections,
                              keys::details})
        EXPECT_EQ(stored(field, "New action 3"), "") << field;
    EXPECT_EQ(stored(keys::format, "New action 3"), "PDF");
    EXPECT_EQ(stored(keys::templateStyle, "New action 3"), "Blank");
    EXPECT_EQ(registry.selectedApp(), "New action 3");
    EXPECT_TRUE(builderSettings::hasSeenHome.read(defaults));
}

TEST_F(BuilderRegistry, NamingTheActionOfANewAppMakesThatOneApp) {
    list(R"(["Mine"])");
    own({"Mine"});
    const QString started = registry.startNewAction();
    defaults.setString(keys::perApp(keys::variables, started), "Amount");   // set before it was named
    // What the editor's "Add action" wrote for the named app before handing its name over.
    defaults.setString(keys::perApp(keys::prompt, "Invoice"), "Bill the client");
    // An empty string still counts as the named app's own value, so the "Amount" of the
    // placeholder must not replace it.
    defaults.setString(keys::perApp(keys::variables, "Invoice"), "");
    // The second argument names the app that this one grew out of. As that app has no prompt yet,
    // its entry gives way to "Invoice" in both lists, its fields fill only the gaps of the new
    // name, and its own keys are removed.
    registry.addUtilityApp("Invoice", started);
    EXPECT_EQ(registry.customApps(), QStringList({"Mine", "Invoice"}));
    EXPECT_EQ(defaults.stringList(keys::userCreatedApps), QStringList({"Mine", "Invoice"}));
    EXPECT_EQ(registry.selectedApp(), "Invoice");
    EXPECT_EQ(stored(keys::prompt, "Invoice"), "Bill the client");
    EXPECT_EQ(stored(keys::variables, "Invoice"), "");   // the named app's own value wins
    EXPECT_EQ(stored(keys::format, "Invoice"), "PDF");   // carried over from the new app
    for (const char* field : {keys::prompt, keys::format, keys::variables})
        EXPECT_EQ(stored(field, started), "<absent>") << field;

    // An app that has its action, or any other app, stays beside the one created from it.
    registry.addUtilityApp("Quote", "Invoice");
    // With a prompt of its own, the started app counts as having its action, so "Poem" is listed
    // after it instead of taking its place.
    const QString described = registry.startNewAction();
    defaults.setString(keys::perApp(keys::prompt, described), "Write a poem");
    registry.addUtilityApp("Poem", described);
    EXPECT_EQ(registry.customApps(), QStringList({"Mine", "Invoice", "Quote", described, "Poem"}));
}

TEST_F(BuilderRegistry, FreshSeedingListsTheThirteenStarterAppsWithTheirKeysOnce) {
    registry.seedStarterApps();
    EXPECT_EQ(registry.customApps(), seededNames);
    EXPECT_EQ(defaults.stringList(keys::userCreatedApps), seededNames);
    EXPECT_EQ(registry.userApps(), seededNames);   // "Bill" and "Payment Reminder" are the user's
    for (const StarterApp& app : starterApps()) {
        EXPECT_EQ(stored(keys::prefix, app.name), app.prefix);
        EXPECT_EQ(stored(keys::prompt, app.name), app.instructions);
        EXPECT_EQ(stored(keys::outputCollections, app.name), app.outputCollection);
        EXPECT_EQ(stored(keys::templateStyle, app.name), "Blank");
    }
    EXPECT_EQ(stored(keys::format, "Travel Itinerary"), "HTML");
    EXPECT_EQ(stored(keys::details, "Rewrite"), "<absent>");

    // Replacing the whole list would bring the starter apps back if seeding looked at the list;
    // the second call must leave "Only" alone.
    list(R"(["Only"])");   // the flag alone decides
    registry.seedStarterApps();
    EXPECT_EQ(registry.customApps(), QStringList({"Only"}));
}

TEST_F(BuilderRegistry, SeedingCarriesRenamedAppsOverAndKeepsEarlierApps) {
    // Two kinds of predecessor are mixed here: old names that map to new ones ("Happy Birthday
    // Cards" to "HBD", "bill builder" to "Bill") and names that differ only in case ("bill",
    // "wish", "rewrite").
    list(R"(["Happy Birthday Cards","bill builder","bill","wish","Mine","rewrite"])");
    own({"Mine"});
    for (const char* app : {"Happy Birthday Cards", "bill builder", "bill", "wish"}) {
        defaults.setString(keys::perApp(keys::prefix, app), QString(app) + "-prefix");
        defaults.setString(keys::perApp(keys::appCover, app), QString(app) + ".png");
    }
    // The credit cost is stored as a number, and it has to arrive under "Wish" as a number too.
    defaults.setInt(keys::perApp(keys::creditCost, "wish"), 4);
    defaults.setString(keys::perApp(keys::appCover, "HBD"), "kept.png");
    defaults.setString(keys::perApp(keys::prefix, "Rewrite"), "mine");
    defaults.setInt(keys::perApp(keys::format, "Rewrite"), 7);   // a number counts as set

    registry.seedStarterApps();

    EXPECT_EQ(stored(keys::prefix, "HBD"), "Happy Birthday Cards-prefix");
    EXPECT_EQ(stored(keys::appCover, "HBD"), "kept.png");
    // Both "bill builder" and "bill" could supply this prefix; the renamed app goes before the one
    // that differs only in case.
    EXPECT_EQ(stored(keys::prefix, "Bill"), "bill builder-prefix");
    EXPECT_EQ(stored(keys::prefix, "Wish"), "wish-prefix");
    EXPECT_EQ(defaults.intValue(keys::perApp(keys::creditCost, "Wish")), 4);
    EXPECT_EQ(stored(keys::prefix, "bill builder"), "bill builder-prefix");   // old keys stay
    EXPECT_EQ(stored(keys::prefix, "Rewrite"), "mine");
    EXPECT_EQ(defaults.intValue(keys::perApp(keys::format, "Rewrite")), 7);
    EXPECT_EQ(stored(keys::variables, "Rewrite"), "Tone, Text");
    // Earlier apps follow the starter apps, once regardless of case.
    EXPECT_EQ(registry.customApps(), seededNames + QStringList({"Happy Birthday Cards", "bill builder"}) +
                                         QStringList({"Mine"}));
    // The old names are not added here: only names that were already the user's follow the starter
    // apps.
    EXPECT_EQ(defaults.stringList(keys::userCreatedApps), seededNames + QStringList({"Mine"}));
    EXPECT_TRUE(registry.userApps().contains("Mine"));
}

TEST_F(BuilderRegistry, AppearingHandlesTheFirstVisitAndRepairsTheSelection) {
    struct Case {
        std::optional<bool> seen;
        QString selection;
        QString expected;
    };
    // An unset flag means a first visit, which opens the Collection Builder whatever was selected.
    // Later visits keep a known app in its stored spelling ("rewrite"), turn "home" into "Home"
    // and send unknown names such as "Gone" back to Home.
    const Case cases[] = {
        {std::nullopt, "Rewrite", "Collection Builder"}, {true, "New app", "Home"},
        {true, "rewrite", "rewrite"},                    {true, "Gone", "Home"},
        {true, "Collection Builder", "Collection Builder"}, {true, "home", "Home"},
    };
    for (const Case& c : cases) {
        // Every row needs its own store, because appear() sets the seen and seeded flags and would
        // turn the next row into a later visit.
        Defaults fresh;
        if (c.seen) builderSettings::hasSeenHome.write(fresh, *c.seen);
        builderSettings::currentApp.write(fresh, c.selection);
        BuilderAppRegistry(fresh).appear();
        EXPECT_EQ(builderSettings::currentApp.read(fresh), c.expected) << c.selection.toStdString();
        EXPECT_TRUE(builderSettings::hasSeenHome.read(fresh));
        EXPECT_TRUE(fresh.boolValue(keys::starterAppsSeeded).value_or(false));
    }
}

TEST_F(BuilderRegistry, MatchingSearchesNamesCollectionsAndDescriptionsOnly) {
    defaults.setString(keys::perApp(keys::description, "Quote Maker"), "Prices for clients");
    defaults.setString(keys::perApp(keys::collections, "Quote Maker"), "Products");
    defaults.setString(keys::perApp(keys::prompt, "Quote Maker"), "secretword");
    struct Case {
        QString app, search, category;
        bool expected;
    };
    // A search of only spaces counts as none, yet other searches are not trimmed: "Quote " is
    // found inside "Quote Maker", while "maker " is not. Category names match regardless of case.
    const Case cases[] = {
        {"Quote Maker", "", "All", true},
        {"Quote Maker", "   ", "All", true},
        {"Quote Maker", "PRODUCTS", "All", true},
        {"Quote Maker", "clients", "Sales & CRM", true},
        {"Quote Maker", "maker ", "All", false},   // the trailing space is searched as typed
        {"Quote Maker", "Quote ", "sales & crm", true},
        {"Quote Maker", "secretword", "All", false},
        {"Quote Maker", "", "Marketing", false},
        {"Collection Builder", "", "Collections & Data", true},
        {"Collection Builder", "", "Utilities", false},
        {"Collection Builder", "research", "All", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry.matches(c.app, c.search, c.category), c.expected) << (c.app + "|" + c.search + "|" + c.category).toStdString();
}

TEST_F(BuilderRegistry, CategoriesAndSampleCommands) {
    defaults.setString(keys::perApp(keys::prompt, "Helper"), "Write an invoice");
    EXPECT_EQ(registry.appCategory("Helper"), "Finance & Billing");   // the prompt stands in for a description
    // An empty description that is stored still counts as one, so the prompt is no longer
    // consulted and the invoice keyword has no effect.
    defaults.setString(keys::perApp(keys::description, "Helper"), "");
    EXPECT_EQ(registry.appCategory("Helper"), "Utilities");

    defaults.setString(keys::perApp(keys::variables, "Commas"), ",");
    defaults.setString(keys::perApp(keys::variables, "Blank"), "Due Date, ,Amount");
    defaults.setString(keys::perApp(keys::prefix, "Blank"), "");
    // Without a stored prefix the name is lowercased and each run of other characters becomes one
    // hyphen, also at the ends: "Café #1" gives "caf-1" and " Odd!" gives "-odd-". Empty pieces
    // between commas are skipped before trimming, so "," yields no placeholder while the single
    // space in "Due Date, ,Amount" yields "<>".
    const std::pair<QString, QString> samples[] = {
        {"Sales Quote", R"(\sales-quote-<variable1>-<variable2>)"},
        {"Café #1", R"(\caf-1-<variable1>-<variable2>)"},
        {" Odd!", R"(\-odd--<variable1>-<variable2>)"},
        {"Commas", R"(\commas-)"},
        {"Blank", R"(\-<duedate>-<>-<amount>)"},
    };
    for (const auto& [app, sample] : samples) EXPECT_EQ(registry.formulaPreview(app), sample) << app.toStdString();
}

TEST(BuilderAppRegistry, LandingOrderIsFileBrowserOrder) {
    // The order has to be the same under each locale: numbers compare by value, so "App 2"
    // precedes "App 10", and the capital letter of "Alpha" plays no part.
    for (const QLocale& locale : test::sortLocales()) {
        const test::ScopedDefaultLocale scoped(locale);
        EXPECT_EQ(BuilderAppRegistry::landingOrder({"App 10", "beta", "App 2", "Alpha"}),
                  QStringList({"Alpha", "App 2", "App 10", "beta"}))
            << locale.name().toStdString();
    }
}
