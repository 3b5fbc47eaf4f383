/*
 * Writes app settings, clips and collection records into a fixture, passes typed text to
 * customBuilderCommand, and checks the command that comes back. Apps are tried in stored order:
 * the prefix has to match, then the hyphen-separated parts have to fill the app's slots, with a
 * trailing format code allowed. Settings must therefore be in place before the text is recognised.
 * Recognition can also write, since it rewrites one older settings layout in the same store.
 */
#include "builder/commands/BuilderCommandRecognition.h"
#include "builder/commands/BuilderStoreKeys.h"
#include "core/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace nubo;
namespace keys = nubo::builderStore;

namespace {

// GoogleTest constructs a new fixture object for each test, so the clips and records one test
// appends do not reach the next.
class BuilderCommandRecognitionTest : public ::testing::Test {
protected:
    // Replaces the whole app list. The order given here is the order in which apps sharing a
    // prefix are tried.
    void setApps(const QStringList& apps) {
        defaults.setString(keys::appsJSON,
                           QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(apps)).toJson(QJsonDocument::Compact)));
    }
    // Storing an empty string differs from storing nothing: an absent prefix is derived from the
    // app name, while an empty one leaves the app unreachable.
    void set(const char* field, const QString& app, const QString& value) {
        defaults.setString(keys::perApp(field, app), value);
    }
    // Invoice: prefix inv, collection Customers, variable Amount, no formula order.
    void addInvoice() {
        setApps({"Invoice"});
        set(keys::prefix, "Invoice", "inv");
        set(keys::collections, "Invoice", "Customers");
        set(keys::variables, "Invoice", "Amount");
    }
    // Reads the members at call time, so a test can change settings between two calls and see the
    // effect in the second.
    std::optional<CustomBuilderCommand> recognise(const QString& text) {
        return customBuilderCommand(text, clips, records, defaults);
    }

    Defaults defaults{QString()};
    QList<Clip> clips;
    QList<CollectionRecord> records{CollectionRecord{.collection = "Customers", .name = "Acme", .alias = "acme"}};
};

TEST_F(BuilderCommandRecognitionTest, FillsSlotsFromTypedValues) {
    addInvoice();
    // The record says "customers" and the app says "Customers", so the pairing has to ignore case.
    // The hyphen in the alias makes one value span two typed parts.
    records.append(CollectionRecord{.collection = "customers", .name = "Big", .alias = "big-order"});
    const struct {
        QString text;
        std::optional<QStringList> slotValues;   // nothing: no match
        QString format = "PDF";
        // The expected key is the stored prefix plus the non-empty values, joined by hyphens.
        // Quotes and format code are left out, so "\INV-Acme-2500" gives "inv-Acme-2500" and
        // "\inv--2500" gives "inv-2500".
        QString key = {};
    } cases[] = {
        {" \\inv-acme-2500 ", QStringList{"acme", "2500"}, "PDF", "inv-acme-2500"},
        {"/inv-acme-2500-html", QStringList{"acme", "2500"}, "HTML", "inv-acme-2500"},
        {"\\inv-acme-2500-docs", std::nullopt},
        {"\\inv-acme-pdf", QStringList{"acme", "pdf"}, "PDF", "inv-acme-pdf"},
        {"\\inv-acme", QStringList{"acme", ""}, "PDF", "inv-acme"},
        {"\\inv", QStringList{"", ""}, "PDF", "inv"},
        {"inv-acme-2500", QStringList{"acme", "2500"}, "PDF", "inv-acme-2500"},
        {"\\INV-Acme-2500", QStringList{"Acme", "2500"}, "PDF", "inv-Acme-2500"},
        {"\\invoice-acme", std::nullopt},
        {"\\inv-big-order-2500", QStringList{"big-order", "2500"}, "PDF", "inv-big-order-2500"},
        {"\\inv-small-order-2500", std::nullopt},
        {"\\inv-\"big order\"-25", QStringList{"big order", "25"}, "PDF", "inv-big order-25"},
        {"\\inv--2500", QStringList{"", "2500"}, "PDF", "inv-2500"},
    };
    // Slots are filled before a format code is considered: in "\inv-acme-pdf" the second slot is
    // still free and takes "pdf", but in "\inv-acme-2500-html" both are full and "html" sets the
    // format. "docs" is no format code, so that extra part makes the match fail.
    for (const auto& c : cases) {
        const auto command = recognise(c.text);
        // Has to be an ASSERT, because the lines below dereference both optionals. Only agreement
        // between them makes the single check on the command sufficient.
        ASSERT_EQ(command.has_value(), c.slotValues.has_value()) << c.text.toStdString();
        if (!command) continue;
        EXPECT_EQ(command->slotValues, *c.slotValues) << c.text.toStdString();
        EXPECT_EQ(command->format, c.format) << c.text.toStdString();
        EXPECT_EQ(command->key, c.key) << c.text.toStdString();
        EXPECT_EQ(command->slotKinds, (QStringList{"collection", "variable"}));
        EXPECT_EQ(command->slotNames, (QStringList{"Customers", "Amount"}));
        EXPECT_EQ(command->collectionValues, QStringList{c.slotValues->at(0)});
        EXPECT_EQ(command->values, QStringList{c.slotValues->at(1)});
        EXPECT_EQ(command->isComplete(), !c.slotValues->contains(""));
    }
}

// A clip counts through its groups list, compared without case, even though its main group is
// "Personal". Its key is used without the slash, so of the four parts in "North-West-Ltd-9" the
// first three form one value and "9" is left for Amount. The typed capitals are kept.
TEST_F(BuilderCommandRecognitionTest, ShortcutCodesOfTheCollectionAreCandidates) {
    addInvoice();
    clips.append(Clip{.key = "/north-west-ltd", .group = "Personal", .groups = QStringList{"CUSTOMERS"}});
    clips.append(Clip{.key = "/a-b-c-d", .group = "Other"});
    auto command = recognise("\\inv-North-West-Ltd-9");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->slotValues, (QStringList{"North-West-Ltd", "9"}));
    EXPECT_FALSE(recognise("\\inv-a-b-c-d"));   // another collection's code is no candidate
}

TEST_F(BuilderCommandRecognitionTest, PrefixesAndAppOrder) {
    setApps({"Happy Birthday", "Empty", "First", "Second"});
    set(keys::variables, "Happy Birthday", "Name");
    set(keys::prefix, "Empty", "");
    set(keys::collections, "Empty", "Customers");
    set(keys::prefix, "First", "dup");
    set(keys::variables, "First", "Name");
    set(keys::prefix, "Second", "dup");
    set(keys::variables, "Second", "Name, Age");

    // With no stored prefix, the name becomes "happy-birthday" cut to 12 characters,
    // "happy-birthd". The full word fails below because the prefix must end at a hyphen or at the
    // end of the text.
    ASSERT_TRUE(recognise("\\happy-birthd-x"));
    EXPECT_EQ(recognise("\\happy-birthd-x")->app, "Happy Birthday");
    EXPECT_FALSE(recognise("\\happy-birthday-x"));
    EXPECT_FALSE(recognise("\\empty"));
    EXPECT_FALSE(recognise("\\"));
    ASSERT_TRUE(recognise("\\dup-ann-40"));
    // "Second" could also take this text with an empty Age, but the earlier app wins as soon as it
    // fits.
    EXPECT_EQ(recognise("\\dup-ann")->app, "First");
    EXPECT_EQ(recognise("\\dup-ann-40")->app, "Second");   // too many values for the first

    defaults.setString(keys::appsJSON, "{not json");
    EXPECT_FALSE(recognise("\\dup-ann"));
    // One element that is not a string discards the whole list. Otherwise "First" would still
    // match "\dup-ann".
    defaults.setString(keys::appsJSON, "[\"First\", 3]");
    EXPECT_FALSE(recognise("\\dup-ann"));
}

TEST_F(BuilderCommandRecognitionTest, FormulaOrderFixesSlots) {
    setApps({"Quote"});
    set(keys::prefix, "Quote", "q");
    set(keys::variables, "Quote", "Amount, Date, Note");
    set(keys::collections, "Quote", "Customers");
    const QString orderKey = keys::perApp(keys::formulaOrder, "Quote");

    // Slots follow the blocks and take their spelling, hence "date" although the variable is
    // stored as "Date". The action block makes no slot, and neither does "Missing", which is not
    // among the app's variables.
    defaults.setStringList(orderKey, {"Action: Write", "Variable: date", "Collection: Customers", "Variable: Amount",
                                      "Variable: Missing"});
    auto command = recognise("\\q-12/05-acme-9");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->slotNames, (QStringList{"date", "Customers", "Amount"}));
    EXPECT_EQ(command->fields, (QStringList{"date", "Amount"}));   // Note has no block: left out
    EXPECT_EQ(command->slotValues, (QStringList{"12/05", "acme", "9"}));

    // Blocks of one kind only: the other kind is listed without slots.
    defaults.setStringList(orderKey, {"Collection: Customers"});
    command = recognise("\\q-acme");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->fields, (QStringList{"Amount", "Date", "Note"}));
    EXPECT_TRUE(command->values.isEmpty());
    EXPECT_EQ(command->slotNames, QStringList{"Customers"});

    // Only an action block: no slots; a lone format code is still taken.
    defaults.setStringList(orderKey, {"Action: Write"});
    // With no slots there is nothing left to fill, so the bare prefix is already complete. "wa"
    // can then only be a format code, and "acme" has nowhere to go.
    EXPECT_TRUE(recognise("\\q")->isComplete());
    EXPECT_EQ(recognise("\\q-wa")->format, "WhatsApp");
    EXPECT_FALSE(recognise("\\q-acme"));
}

TEST_F(BuilderCommandRecognitionTest, CopiesTheAppSettings) {
    addInvoice();
    auto command = recognise("\\inv");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->prompt, "");
    EXPECT_EQ(command->templateStyle, "Modern");
    EXPECT_EQ(command->fontSize, 11.0);
    EXPECT_FALSE(command->bold);
    EXPECT_EQ(command->fontColor, "Ink");
    EXPECT_FALSE(command->richTextData);
    // Without stored output collections the app's own name is used.
    EXPECT_EQ(command->outputCollections, QStringList{"Invoice"});

    set(keys::defaultPrompt, "Invoice", "");          // an empty default still wins
    set(keys::prompt, "Invoice", "plain");
    set(keys::format, "Invoice", "Text");
    set(keys::templateStyle, "Invoice", "Blank");
    defaults.setDouble(keys::perApp(keys::fontSize, "Invoice"), 20);   // never read here
    defaults.setDouble(keys::perApp(keys::defaultFontSize, "Invoice"), 14);
    // A stored default of false beats the plain setting of true, so the lookup must test for
    // presence, not truth. Italic has no stored default, and its plain value applies.
    defaults.setBool(keys::perApp(keys::defaultBold, "Invoice"), false);
    defaults.setBool(keys::perApp(keys::bold, "Invoice"), true);
    defaults.setBool(keys::perApp(keys::italic, "Invoice"), true);
    defaults.setBytes(keys::perApp(keys::templateRTF, "Invoice"), "{\\rtf1}");
    set(keys::outputCollections, "Invoice", " Invoices ,, \n ,Sent");
    command = recognise("\\inv");
    EXPECT_EQ(command->prompt, "");
    EXPECT_EQ(command->format, "Text");
    EXPECT_EQ(command->templateStyle, "Blank");
    EXPECT_EQ(command->fontSize, 14.0);
    EXPECT_FALSE(command->bold);
    EXPECT_TRUE(command->italic);
    EXPECT_EQ(command->richTextData, QByteArray("{\\rtf1}"));
    EXPECT_EQ(command->outputCollections, (QStringList{"Invoices", "Sent"}));
}

// Both apps share prefix, collections, prompt and formula order, so only their variable lists can
// decide which one is rewritten.
TEST_F(BuilderCommandRecognitionTest, MigratesTheOlderBillLayoutOnce) {
    const QString oldPrompt = "TAX INVOICE\nBill To: {{customer}}\nProduct or service: {{product}}\n"
                              "Amount: ₹{{amount}}\nTax: {{tax}}\n\n{{details}}";
    setApps({"Bill", "Reordered"});
    for (const QString app : {"Bill", "Reordered"}) {
        set(keys::prefix, app, "Bill");
        set(keys::collections, app, "Customers, Products");
        set(keys::prompt, app, oldPrompt);
        defaults.setStringList(keys::perApp(keys::formulaOrder, app), {"Variable: Customer"});
    }
    set(keys::variables, "Bill", "Customer, Product, Amount, Tax");
    set(keys::variables, "Reordered", "Product, Customer, Amount");

    (void)recognise("\\nothing");
    // The text matches no app, yet the settings change, so the rewrite does not depend on a
    // successful match. Customer and Product leave the variables because the collections now
    // supply them as {{collection1}} and {{collection2}}. Tax goes together with its prompt line,
    // and the formula order, which named Customer, is removed.
    EXPECT_EQ(defaults.stringValue(keys::perApp(keys::variables, "Bill")), "Amount");
    EXPECT_FALSE(defaults.contains(keys::perApp(keys::formulaOrder, "Bill")));
    EXPECT_EQ(defaults.stringValue(keys::perApp(keys::prompt, "Bill")),
              "TAX INVOICE\nBill To: {{collection1}}\nProduct or service: {{collection2}}\nAmount: ₹{{amount}}\n\n{{details}}");
    EXPECT_EQ(defaults.stringValue(keys::perApp(keys::variables, "Reordered")), "Product, Customer, Amount");
    EXPECT_EQ(defaults.stringValue(keys::perApp(keys::prompt, "Reordered")), oldPrompt);
}

TEST_F(BuilderCommandRecognitionTest, AmbiguousValuesStayFast) {
    // Forty collection slots that each take one or two "x": 81 values cannot
    // fit, and without remembering failed starts that takes 2^40 paths to learn.
    setApps({"Many"});
    set(keys::prefix, "Many", "m");
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        names.append("C" + QString::number(i));
        records.append(CollectionRecord{.collection = names.last(), .alias = "x-x"});
    }
    set(keys::collections, "Many", names.join(", "));
    QString text = "\\m";
    // Forty slots of at most two parts hold 80, so the 81st part rules out every split. There are
    // only about 40 × 81 pairs of slot and starting part, which is why remembering failures keeps
    // this quick.
    for (int i = 0; i < 81; ++i) text += "-x";
    EXPECT_FALSE(recognise(text));
}

}  // namespace
