/*
 * Exercises the functions behind the collection, variable and formula steps of the builder editor.
 * They work on a shared BuilderEditorValues, which a test fills, passes in and then inspects.
 * Collection and variable names are held there as comma-separated text, which explains many of the
 * expected splits. The block-order functions also take an app name and a Defaults, where the order
 * is stored under that app's key.
 */
#include "builder/editor/BuilderCollectionsModel.h"
#include "builder/editor/BuilderVariablesModel.h"
#include "builder/editor/FormulaOrderModel.h"
#include "core/Defaults.h"

#include <gtest/gtest.h>

using namespace nubo;
namespace collections = nubo::builderCollections;
namespace variables = nubo::builderVariables;
namespace formulas = nubo::builderFormulas;

namespace {

// Leaves groups at its default unless extra names are given. Both fields make a clip a member: Pen
// below has group Items and still counts under Clients.
Clip clip(const QString& key, const QString& name, const QString& group, const QStringList& more = {},
          const QStringList& files = {}) {
    Clip c;
    c.key = key;
    c.name = name;
    c.group = group;
    if (!more.isEmpty()) c.groups = more;
    c.files = files;
    return c;
}

TEST(BuilderCollectionsModel, OffersUsedAndListedCollections) {
    const QList<Clip> clips{clip("/a", "A", "Work", {"Leads"}), clip("/b", "B", "work"), clip("/c", "C", "")};
    // The clip without a group adds an empty name, and Work and work stay separate because case
    // counts here. The option lists below leave the empty name out.
    EXPECT_EQ(collections::availableCollections(clips), (QStringList{"", "Leads", "Work", "work"}));
    BuilderEditorValues v;
    v.collectionsText = "Archive, Work,,A,B";   // a comma inside a name splits it
    EXPECT_EQ(collections::collectionOptions(v, clips), (QStringList{"A", "Archive", "B", "Leads", "Work", "work"}));
    v.outputCollectionsText = "";
    EXPECT_EQ(collections::outputCollectionOptions(v, clips, "Invoice"),
              (QStringList{"Invoice", "Leads", "Work", "work"}));
}

TEST(BuilderCollectionsModel, PicksNarrowThePreviewAndFillTheAlias) {
    const QList<Clip> clips{clip("//mad", "Mad Co", "Clients"), clip("/zed", "zed", "clients", {}, {"/a.png", "/b.png"}),
                            clip("/pen", "Pen", "Items", {"Clients"})};
    BuilderEditorValues v;
    v.selectedCollections = {"Clients"};
    // Membership ignores case, so three clips match: Mad Co by Clients, zed by clients and Pen
    // through its second group.
    EXPECT_EQ(collections::previewSourceRecords(v, clips).size(), 3);   // nothing picked: every member

    collections::toggleRecord(v, clips[0], "Clients");
    // The alias is the key without its leading slashes, so //mad gives mad.
    EXPECT_EQ(v.collectionValues.value("Clients"), "mad");
    collections::toggleRecord(v, clips[1], "Clients");
    EXPECT_EQ(v.collectionValues.value("Clients"), "mad");   // a second pick keeps the alias
    EXPECT_EQ(collections::previewSourceRecords(v, clips).size(), 2);
    collections::toggleRecord(v, clips[0], "Clients");        // unpicking leaves the alias
    EXPECT_EQ(v.collectionValues.value("Clients"), "mad");
    // An empty alias counts as unset, so the next pick fills it.
    v.collectionValues.insert("Clients", "");
    collections::toggleRecord(v, clips[2], "Clients");
    EXPECT_EQ(v.collectionValues.value("Clients"), "pen");

    // Cards list members by name, case ignored; codes show with a backslash.
    QStringList names;
    for (const auto& c : collections::collectionRecords(clips, "CLIENTS")) names << c.name;
    EXPECT_EQ(names, (QStringList{"Mad Co", "Pen", "zed"}));
    EXPECT_EQ(collections::shownCode(clips[2]), "\\pen");
    EXPECT_EQ(collections::shownCode(clip("mad", "", "")), "mad");

    // Clearing one collection unpicks its members, even those of another chosen collection.
    v.selectedCollections.insert("Items");
    collections::clearCollectionPicks(v, clips, "Items");
    EXPECT_EQ(v.selectedRecordIDs, QSet<QString>{collections::idText(clips[1])});
}

TEST(BuilderCollectionsModel, CreatedCollectionJoinsTheList) {
    BuilderEditorValues v;
    v.collectionsText = "Customers";
    collections::addCreatedCollection(v, "Leads");
    EXPECT_EQ(v.collectionsText, "Customers, Leads");
    collections::addCreatedCollection(v, "leads");   // already named: the text stays
    EXPECT_EQ(v.collectionsText, "Customers, Leads");
    // The selection takes the name as typed, even though the text keeps Leads.
    EXPECT_TRUE(v.selectedCollections.contains("leads"));
}

TEST(BuilderVariablesModel, AddRemoveRenameRetype) {
    BuilderEditorValues v;
    variables::addVariable(v);
    variables::addVariable(v);
    EXPECT_EQ(v.variableNames, "Variable 1, Variable 2");
    // Leaves only Variable 2. The next add brings the count back to two and so produces the same
    // name again.
    variables::removeVariable(v, 0);
    variables::addVariable(v);
    EXPECT_EQ(v.variableNames, "Variable 2, Variable 2");   // the number is the new count
    variables::renameVariable(v, 0, "Amount");
    variables::renameVariable(v, 5, "ignored");
    EXPECT_EQ(v.variableNames, "Amount, Variable 2");
    variables::renameVariable(v, 1, "Due, Tax");               // a comma splits the name
    EXPECT_EQ(variableList(v), (QStringList{"Amount", "Due", "Tax"}));
    // What a rename stores is trimmed, without empty entries.
    const std::pair<const char*, const char*> renames[] = {
        {"  Due  ", "Amount, Due, Tax"}, {"Due,", "Amount, Due, Tax"}, {" ", "Amount, Tax"}};
    for (const auto& [typed, stored] : renames) {
        // Works on a copy so each row starts from Amount, Due, Tax. The typed text replaces
        // position 1, so a lone space removes that variable altogether.
        BuilderEditorValues r = v;
        variables::renameVariable(r, 1, typed);
        EXPECT_EQ(r.variableNames, stored) << typed;
    }
    variables::retypeVariable(v, 2, "Percentage");
    EXPECT_EQ(v.variableTypes, (QStringList{"String", "String", "Percentage"}));
    EXPECT_EQ(variables::variableTypeDescription(v), "Amount: String, Due: String, Tax: Percentage");
    v.variableTypes = {"Currency"};
    variables::removeVariable(v, 2);                           // no type at that position: only the name goes
    EXPECT_EQ(v.variableTypes, QStringList{"Currency"});
    EXPECT_EQ(variables::variableType(v, -1), "String");

    const std::pair<const char*, const char*> examples[] = {
        {"Number", "Example · 12"}, {"Currency", "Example · 25000"}, {"Date", "Example · 2026-11-05"},
        {"Percentage", "Example · 18%"}, {"String", "Example · text"}, {"number", "Example · text"}};
    // Type names match exactly: lower-case number falls back to the text example.
    for (const auto& [type, text] : examples) EXPECT_EQ(variables::exampleText(type), text) << type;
}

TEST(BuilderFormulaInserts, LinesFromTheFirstVariables) {
    struct Case { const char* variables; const char* button; const char* line; };
    // Amount and Value stand in for a missing first and second variable in arithmetic lines. SUM,
    // AVERAGE, MAX and MEDIAN do not pad: one name gives AVERAGE(Price), while three give
    // MAX(Amount, Tax), as two is the limit. ABS and the GST line use just the first.
    const Case cases[] = {
        {"", "Add", "Sum = Amount + Value"},
        {"", "SUM", "Sum = SUM(Amount)"},
        {"", "ROUND", "Rounded = ROUND(Amount, 2)"},
        {"Price", "Divide", "Quotient = Price / Value"},
        {"Price", "AVERAGE", "Average = AVERAGE(Price)"},
        {"Amount, Tax, Fee", "MAX", "Maximum = MAX(Amount, Tax)"},
        {"Amount, Tax, Fee", "ABS", "Absolute = ABS(Amount)"},
        {"Amount, Tax, Fee", "18% GST", "GST = Amount * 18%"},
        {"Amount, Tax", "Subtract", "Difference = Amount - Tax"},
        {"Amount, Tax", "MEDIAN", "Median = MEDIAN(Amount, Tax)"},
    };
    for (const auto& c : cases) {
        BuilderEditorValues v;
        v.variableNames = c.variables;
        EXPECT_EQ(formulas::insertLine(v, c.button), c.line) << c.button;
    }
    BuilderEditorValues v;
    formulas::appendLine(v, "A = 1");
    formulas::appendLine(v, "A = 1");
    EXPECT_EQ(v.formulaRules, "A = 1\nA = 1");
    // The separator is added even when the text already ends in a newline, which leaves a blank
    // line between the rules.
    v.formulaRules = "B = 2\n";
    formulas::appendLine(v, "C = 3");
    EXPECT_EQ(v.formulaRules, "B = 2\n\nC = 3");
}

TEST(BuilderFormulaInserts, LiveResultUsesSampleValuesOr20000) {
    BuilderEditorValues v;
    v.variableNames = "Amount";
    v.formulaRules = formulas::gstExample;
    // With no sample value, 20000 is used: 18% is 3600 and the total 23600. A value of only spaces
    // counts as none, while 2500 gives 450.
    EXPECT_EQ(formulas::formulaPreview(v), "GST: 3600.00   ·   Total: 23600.00");
    v.inputValues.insert("Amount", "   ");
    EXPECT_EQ(formulas::formulaPreview(v), "GST: 3600.00   ·   Total: 23600.00");
    v.inputValues.insert("Amount", "2500");
    EXPECT_TRUE(formulas::formulaPreview(v).startsWith("GST: 450.00"));
    v.formulaRules.clear();
    EXPECT_EQ(formulas::formulaPreview(v), "");
}

// Supplies editor values with an action prefix, chosen collections and variable names. GoogleTest
// builds a new fixture for each test, so both tests can store under the name App through their own
// defaults object.
class FormulaOrderTest : public ::testing::Test {
protected:
    BuilderEditorValues values(const QString& prefix, const QSet<QString>& chosen, const QString& names) {
        BuilderEditorValues v;
        v.shortcutPrefix = prefix;
        v.selectedCollections = chosen;
        v.variableNames = names;
        return v;
    }
    Defaults defaults{QString()};
};

TEST_F(FormulaOrderTest, DefaultBlocksAndLoading) {
    auto v = values("inv", {"Customers", "acme"}, "Qty, Unit Price");
    // Action comes first, then collections, then variables. A QSet has no order of its own, so the
    // collections are sorted, capitals before small letters; variables keep the typed order.
    EXPECT_EQ(formulaTokens(v), (QStringList{"Action: inv", "Collection: Customers", "Collection: acme",
                                             "Variable: Qty", "Variable: Unit Price"}));
    EXPECT_EQ(formulaTokens(values("", {}, ""))[0], "Action: your-action");
    // Only an empty prefix gets the placeholder; a single space is kept.
    EXPECT_EQ(formulaTokens(values(" ", {}, ""))[0], "Action:  ");

    defaults.setStringList("wexaBuilderFormulaOrder.App",
                           {"Variable: Qty", "Collection: Gone", "Variable: Qty", "Action: inv"});
    // Loading drops Collection: Gone, which matches no current block, keeps the repeated Qty, and
    // appends the blocks the stored list lacks. The result is also written back to Defaults.
    formulaOrder::load(v, "App", defaults);
    EXPECT_EQ(v.formulaOrder, (QStringList{"Variable: Qty", "Variable: Qty", "Action: inv", "Collection: Customers",
                                           "Collection: acme", "Variable: Unit Price"}));
    EXPECT_EQ(defaults.stringList("wexaBuilderFormulaOrder.App"), v.formulaOrder);
    EXPECT_TRUE(v.formulaInitialized);

    // A renamed variable leaves its place and joins at the end.
    v.variableNames = "Quantity, Unit Price";
    formulaOrder::bringInLine(v, "App", defaults);
    EXPECT_EQ(v.formulaOrder.last(), "Variable: Quantity");
    EXPECT_FALSE(v.formulaOrder.contains("Variable: Qty"));

    formulaOrder::reset(v, "App", defaults);
    EXPECT_EQ(v.formulaOrder, formulaTokens(v));
    for (int i = 0; i < 5; ++i) formulaOrder::remove(v, "App", defaults, 0);
    // The five removals emptied the list, so row 0 no longer exists and the call must change
    // nothing.
    formulaOrder::remove(v, "App", defaults, 0);
    EXPECT_EQ(defaults.stringList("wexaBuilderFormulaOrder.App"), QStringList());
    // Only blocks that currently exist are taken: Nope is left out, yet the call still returns
    // true.
    EXPECT_TRUE(formulaOrder::appendDropped(v, "App", defaults, {"Variable: Unit Price", "Variable: Nope"}));
    EXPECT_FALSE(formulaOrder::appendDropped(v, "App", defaults, {}));
    EXPECT_EQ(v.formulaOrder, QStringList{"Variable: Unit Price"});
}

TEST_F(FormulaOrderTest, ReplacingACollectionAndTitles) {
    auto v = values("inv", {"Alpha", "Beta"}, "Unit Price, unit-price");
    // Fills rows 0 to 4 with Action, Alpha, Beta and the two variables, so row 2 below is Beta.
    formulaOrder::load(v, "App", defaults);
    formulaOrder::replaceCollection(v, "App", defaults, 0, "Alpha");   // not a Collection block
    formulaOrder::replaceCollection(v, "App", defaults, 2, "Alpha");   // Beta -> Alpha
    EXPECT_EQ(v.selectedCollections, QSet<QString>{"Alpha"});
    EXPECT_EQ(v.collectionsText, "Alpha");
    EXPECT_EQ(v.formulaOrder.mid(1, 2), (QStringList{"Collection: Alpha", "Collection: Alpha"}));

    QString command;
    for (const auto& piece : formulaCommandPreview(v)) command += piece.text;
    // Alpha is the only chosen collection, so both of its rows show number 1. Variable names lose
    // capitals, spaces and hyphens, which gives Unit Price and unit-price the same placeholder.
    EXPECT_EQ(command, "Command: \\inv-<collection1>-<collection1>-<unitprice>-<unitprice>-pdf");
    v.formulaRules = "A = 1\nB = 2\n";
    // Each newline becomes a separator, so the last one leaves a trailing bar.
    EXPECT_EQ(formulaLinesPreview(v), "Formula · A = 1  |  B = 2  |  ");
    v.formulaRules = " \n";
    EXPECT_EQ(formulaLinesPreview(v), "");

    v.selectedCollections = {"Customers", "Beta"};
    EXPECT_EQ(formulaBlockTitle(v, "Action: inv"), "Action · inv");
    // Numbers follow the sorted selection: Beta is 1 and Customers 2. Other is not chosen and
    // shows 1.
    EXPECT_EQ(formulaBlockTitle(v, "Collection: Customers"), "Collection 2 · Customers");
    EXPECT_EQ(formulaBlockTitle(v, "Collection: Other"), "Collection 1 · Other");
    EXPECT_EQ(formulaBlockTitle(v, "Variable: Unit Price"), "Variable · Unit Price");
}

}  // namespace
