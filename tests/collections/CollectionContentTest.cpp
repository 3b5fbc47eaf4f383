/*
 * Checks what computeCollectionContent lists and counts for a given request. Each test starts from
 * the same small set of collections, changes one or two fields such as the filter, the query or
 * the current collection, and compares the names that come back, in order. Shortcuts and records
 * are filtered separately, so one list can be empty while the other is not. The result also
 * carries an index and the duplicates found, which a later request can hand back for reuse.
 */
#include "collections/CollectionContent.h"

#include "core/support/SortLocales.h"

#include <gtest/gtest.h>

namespace nubo {
namespace {

// The group is the clip's main collection and groups holds further ones, so a clip can belong to
// several. Without a key the lower-case name is used after a slash, blanks included.
Clip shortcut(const QString& name, const QString& group, std::optional<QStringList> groups = {},
              const QString& key = {}, const QString& text = {}) {
    return Clip{.key = key.isEmpty() ? "/" + name.toLower() : key, .name = name, .text = text, .group = group,
                .groups = groups};
}

template <typename T>
QStringList namesOf(const CollectionRows<T>& rows) {
    QStringList names;
    for (const T& item : rows.list()) names.append(item.name);
    return names;
}

// Hidden names and the keys of the category table are in lower case, while the collections keep
// their own spelling; lookups have to fold case to match them. No category filter or query is set,
// so a test sees everything but Secret until it changes a field.
CollectionContentRequest request(QList<Clip> clips, QList<CollectionRecord> records = {}) {
    CollectionContentRequest r;
    r.clips = std::move(clips);
    r.records = std::move(records);
    r.collections = {"Work", "Clients", "Secret", "Customers"};
    r.hidden = {"secret"};
    r.currentCollection = QStringLiteral("All collections");
    r.categoryByLowerName = {{"work", "Productivity"}, {"clients", "Sales"}, {"secret", "Utilities"},
                             {"customers", "Sales"}};
    return r;
}

TEST(CollectionContent, SortsByNameWithNumbersByValueAndKeepsStoreOrderForEqualNames) {
    for (const QLocale& locale : test::sortLocales()) {
        const test::ScopedDefaultLocale scoped(locale);
        // Comparing digit by digit would put item 10 before Item 2. Item 1 and item 1 count as
        // equal because case is ignored, so their order in the input decides and /first must stay
        // ahead of /second. The order has to be the same under each locale.
        auto r = request({shortcut("Item 2", "Work"), shortcut("item 10", "Work"), shortcut("Item 100", "Work"),
                          shortcut("Item 1", "Work", {}, "/first"), shortcut("item 1", "Work", {}, "/second")});
        const auto result = computeCollectionContent(r);
        EXPECT_EQ(namesOf(result.shortcuts), QStringList({"Item 1", "item 1", "Item 2", "item 10", "Item 100"}))
            << locale.name().toStdString();
        EXPECT_EQ(result.shortcuts[0].key, "/first");
    }
}

TEST(CollectionContent, HiddenCollectionsLeaveListsAndCountsUnlessShown) {
    auto r = request({shortcut("Only hidden", "Secret"), shortcut("Mixed", "secret", QStringList{"Work"}),
                      shortcut("Two", "Work", QStringList{"Clients"})},
                     {CollectionRecord{.collection = "Secret", .name = "Hidden record"},
                      CollectionRecord{.collection = "Clients", .name = "Acme"}});
    auto result = computeCollectionContent(r);
    // A clip disappears only if all its collections are hidden: Mixed is in secret and in Work, so
    // it stays and counts towards Work, making two there with Two.
    EXPECT_EQ(namesOf(result.shortcuts), QStringList({"Mixed", "Two"}));
    EXPECT_EQ(namesOf(result.records), QStringList({"Acme"}));
    EXPECT_EQ(result.shortcutCounts, (QHash<QString, int>{{"Work", 2}, {"Clients", 1}}));

    r.showHiddenCollections = true;
    result = computeCollectionContent(r);
    EXPECT_EQ(namesOf(result.shortcuts), QStringList({"Mixed", "Only hidden", "Two"}));
    EXPECT_EQ(namesOf(result.records), QStringList({"Acme", "Hidden record"}));
    // Counted under each spelling the shortcuts use.
    EXPECT_EQ(result.shortcutCounts, (QHash<QString, int>{{"Work", 2}, {"Clients", 1}, {"Secret", 1}, {"secret", 1}}));
}

TEST(CollectionContent, CategoryFiltersNarrowCountsAndTheCurrentCollection) {
    auto r = request({shortcut("Two", "Work", QStringList{"Clients"}), shortcut("Lead", "Clients")},
                     {CollectionRecord{.collection = "Work", .name = "Desk"}});
    r.categoryFilters = {"productivity"};
    auto result = computeCollectionContent(r);
    // Two is also in Clients, but that is a Sales collection, so it is counted under Work alone.
    // The filter is written in lower case and still matches Productivity.
    EXPECT_EQ(result.shortcutCounts, (QHash<QString, int>{{"Work", 1}}));
    EXPECT_EQ(namesOf(result.shortcuts), QStringList({"Two"}));

    // A single collection outside the filter lists no shortcuts but keeps its records.
    r.categoryFilters = {"Sales"};
    // Two also belongs to Clients, which passes the Sales filter, but that does not help it here:
    // what matters is the category of the collection being viewed, and Work is Productivity.
    r.currentCollection = "work";
    result = computeCollectionContent(r);
    EXPECT_TRUE(result.shortcuts.isEmpty());
    EXPECT_EQ(namesOf(result.records), QStringList({"Desk"}));
}

// Without a table the refresh makes one from the definitions: the first
// definition of a name wins, and spellings differing in case share it.
TEST(CollectionContent, CategoryTableComesFromTheFirstDefinitionOfEachName) {
    const QList<CollectionDefinition> definitions{{.name = "clients", .category = QString("Sales")},
                                                  {.name = "CLIENTS", .category = QString("Utilities")},
                                                  {.name = "Leads", .category = QString("Productivity")}};
    const auto table = collectionCategoryTable({"Clients", "clients", "Leads"}, definitions);
    // Three names make two rows, because Clients and clients share the lower-case key.
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.value("clients"), "Sales");
    EXPECT_EQ(table.value("leads"), "Productivity");

    auto r = request({shortcut("Two", "Work", QStringList{"Clients"}), shortcut("Lead", "Clients")});
    // The helper's table also puts clients under Sales and would give the same count, so without
    // this line the test would pass even if the definitions were never read. Work has no
    // definition, so the sales filter leaves it out of the counts.
    r.categoryByLowerName.clear();
    r.definitions = definitions;
    r.categoryFilters = {"sales"};
    const auto result = computeCollectionContent(r);
    EXPECT_EQ(result.shortcutCounts, (QHash<QString, int>{{"Clients", 2}}));
}

TEST(CollectionContent, SearchMatchesNamesCodesAliasesAndValues) {
    const QList<Clip> clips{shortcut("Greeting", "Work", {}, "/hello", "Find me in text"),
                            shortcut(QString::fromUtf8("Caf\u00e9"), "Work", {}, "/cafe"),
                            shortcut("Other", "Work", {}, "/zzz")};
    const QList<CollectionRecord> records{
        CollectionRecord{.collection = "Clients", .name = "Acme", .alias = "ast"},
        CollectionRecord{.collection = "Clients", .name = "Beta", .alias = "b", .values = {{"City", "Hello Town"}}},
        CollectionRecord{.collection = "Clients", .name = "Gamma", .alias = "g", .values = {{"Hello", "x"}}}};
    // The queries run against the same three clips and three records. Hello is a code for
    // Greeting, a value for Beta and only a field name for Gamma, so the first query tells the
    // three apart. The bytes cc 81 are a combining acute accent in UTF-8, which makes an e with an
    // accent out of two characters.
    const struct {
        const char* query;
        QStringList shortcuts;
        QStringList records;
    } cases[] = {
        {"HELLO", {"Greeting"}, {"Beta"}},     // code, and a value but not a field name
        {"text", {}, {}},                       // never the expansion text
        {"AST", {}, {"Acme"}},                  // alias
        {"greet", {"Greeting"}, {}},           // name
        {"cafe\xcc\x81", {QString::fromUtf8("Caf\u00e9")}, {}},   // decomposed matches composed
        {"cafe ", {}, {}},                      // not trimmed
        {"\\hel", {"Greeting"}, {}},              // a code typed as the list shows it
        {"/HELLO", {"Greeting"}, {}},            // or as it is stored
        {"\\", {QString::fromUtf8("Caf\u00e9"), "Greeting", "Other"}, {}},   // the trigger alone
    };
    for (const auto& c : cases) {
        auto r = request(clips, records);
        r.query = QString::fromUtf8(c.query);
        const auto result = computeCollectionContent(r);
        EXPECT_EQ(namesOf(result.shortcuts), c.shortcuts) << c.query;
        EXPECT_EQ(namesOf(result.records), c.records) << c.query;
    }
}

TEST(CollectionContent, ReusesTheIndexAndDuplicatesItIsGiven) {
    auto r = request({shortcut("A", "Work", {}, "/a"), shortcut("B", "Work", {}, "/a")});
    const auto first = computeCollectionContent(r);
    ASSERT_EQ(first.duplicates->shortcutGroups.size(), 1);
    // Handing back the index and duplicates is right only because the clips and records are
    // unchanged; just the query differs. Equal pointers show that both were reused and not built
    // again, and the new query still narrows the list to B.
    r.index = first.index;
    r.duplicates = first.duplicates;
    r.query = "b";
    const auto second = computeCollectionContent(r);
    EXPECT_EQ(second.index.get(), first.index.get());
    EXPECT_EQ(second.duplicates.get(), first.duplicates.get());
    EXPECT_EQ(namesOf(second.shortcuts), QStringList({"B"}));
}

}  // namespace
}  // namespace nubo
