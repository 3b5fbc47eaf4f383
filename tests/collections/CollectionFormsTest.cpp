/*
 * Runs the functions that turn typed form text into collection definitions and records, with no
 * store or window behind them. Lists of field names are parsed first, then a definition is built
 * from a form, then records go through the alias checks, and the rename messages come last.
 * Failures come back as values, an error text or an outcome without a record, so the tests compare
 * them with the message constants the forms use.
 */
#include "collections/CollectionForms.h"

#include <gtest/gtest.h>

namespace nubo {
namespace {

TEST(CollectionForms, FieldNamesAreSplitTrimmedAndKeptInOrder) {
    // "A,,B, ,C," splits at its commas into A, an empty part, B, a blank, C and an empty part, and
    // the empty and blank ones are dropped. "Phone, phone" keeps both names, since a difference in
    // case is enough to tell them apart here.
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {
        {"Name, Address, Email, Phone", {"Name", "Address", "Email", "Phone"}},
        {"A,,B, ,C,", {"A", "B", "C"}},
        {"", {}},
        {"Phone, phone", {"Phone", "phone"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseFieldNames(c.text), c.names) << c.text;
}

TEST(CollectionForms, DefinitionMatchesAStoredNameAndKeepsTheDescriptionAsTyped) {
    // Case and outer spaces are ignored in the match, and what comes back is the stored spelling.
    EXPECT_EQ(matchingCollection({"Work", "Clients"}, "  clients "), "Clients");
    EXPECT_FALSE(matchingCollection({}, "Clients"));
    const CollectionDefinition definition = definitionFromForm("ID", "  Clients ", " for sales ", initialFieldsText, "Sales");
    EXPECT_EQ(definition.id, "ID");
    EXPECT_EQ(definition.name, "Clients");
    EXPECT_EQ(definition.description, " for sales ");
    ASSERT_EQ(definition.fields.size(), 4);
    EXPECT_EQ(definition.fields[3].name, "Phone");
    EXPECT_EQ(definition.fields[3].type, "Text");
    EXPECT_EQ(definition.category, "Sales");
    EXPECT_FALSE(bareDefinition("Clients").category);
}

TEST(CollectionForms, RecordAliasIsNormalisedAndCheckedInItsCollection) {
    const CollectionDefinition clients{.name = "Clients"};
    const CollectionRecord other{.id = "OTHER", .collection = "Leads", .name = "X", .alias = "ast"};
    const CollectionRecord legacy{.id = "LEGACY", .collection = "clients", .name = "Y", .alias = "/old"};
    // "Used" in "CLIENTS" clashes with "used" typed for "Clients", so both the collection and the
    // alias are compared without case.
    const CollectionRecord taken{.id = "TAKEN", .collection = "CLIENTS", .name = "Z", .alias = "Used"};
    const QList<CollectionRecord> existing{other, legacy, taken};
    const struct {
        const char* name;
        const char* alias;
        QString error;
        const char* stored;
    } cases[] = {
        {"Acme", "/AST ", "", "ast"},   // another collection's "ast" does not clash
        {"Acme", "old", "", "old"},     // a stored "/old" is compared as stored
        {"Acme", "\\ \\", recordMissingError, ""},
        {"   ", "x", recordMissingError, ""},
        {"Acme", "used", recordAliasTakenError, ""},
    };
    for (const auto& c : cases) {
        const RecordFormOutcome outcome = recordFromForm(clients, std::nullopt, existing, c.name, c.alias, {});
        EXPECT_EQ(outcome.error, c.error) << c.alias;
        // The rows that expect an error yield no record, so their empty `stored` is not compared.
        if (outcome.record) EXPECT_EQ(outcome.record->alias, c.stored) << c.alias;
    }
    // Editing keeps id and files and never clashes with itself.
    const RecordFormOutcome edited = recordFromForm(clients, taken, existing, " Zed ", "USED", {{"Details", ""}});
    ASSERT_TRUE(edited.record);
    EXPECT_EQ(edited.record->id, "TAKEN");
    EXPECT_EQ(edited.record->name, "Zed");
    // The stored "CLIENTS" gives way to the definition's spelling on saving.
    EXPECT_EQ(edited.record->collection, "Clients");
    EXPECT_EQ(edited.record->values, (QMap<QString, QString>{{"Details", ""}}));
}

TEST(CollectionForms, RecordFieldsFallBackToDetailsAndSpotMultiline) {
    // value(0) of an empty list is a default field, so a missing fallback fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(recordFormFields(CollectionDefinition{}).value(0).name, "Details");
    EXPECT_TRUE(isMultilineField({.type = "Multiline text"}));
    EXPECT_FALSE(isMultilineField({.type = "Text"}));
}

TEST(CollectionForms, RenameRefusesEmptyAndTakenNames) {
    const QStringList existing{"Work", "Leads"};
    EXPECT_EQ(collectionRenameError("  ", "Leads", existing), renameEmptyError);
    EXPECT_EQ(collectionRenameError(" WORK ", "Leads", existing), renameTakenError);
    // A change of case alone is allowed: the taken name it matches is the collection's own.
    EXPECT_EQ(collectionRenameError("leads", "Leads", existing), QString());
    EXPECT_EQ(collectionRenameError("Prospects", "Leads", existing), QString());
}

}  // namespace
}  // namespace nubo
