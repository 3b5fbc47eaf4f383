/*
 * Checks the tables of presets and starter apps, and the functions that write them into Defaults.
 * Lookups are judged by what they return. Seeding and renaming are judged by filling keys that end
 * in an app name, making the call, then reading the keys back. The order matters: what is written
 * before the call stands for settings the user already has.
 */
#include "builder/editor/BuilderStarterData.h"
#include "core/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace nubo;
namespace starter = nubo::builderStarterData;

namespace {

TEST(BuilderStarterData, PresetLookupsTakeTheFirstRow) {
    const std::pair<const char*, const char*> cases[] = {
        {"Bill", "Invoice"},
        {"Formal Letter", "Appointment Letter"},
        {"Quotation", "Quotation Builder"},
        {"Proposal", "Proposal Builder"},
        {"Appointment Letter", "Appointment Letter"},
        {"Offer Letter", "Offer Letter"},
        {"receipt", "Receipt Builder"},
        {"Blank", ""},
        {"Modern", ""},
        {"Classic", ""},
    };
    // A choice without a preset, such as Blank, gives an empty result, which the conditional turns
    // into an empty name so it fits the same table. Lower-case receipt still finds Receipt
    // Builder.
    for (const auto& [choice, name] : cases) {
        const auto preset = starter::presetForChoice(choice);
        EXPECT_EQ(preset ? preset->name : QString(), name) << choice;
    }
    EXPECT_EQ(starter::appBuilderPresets().size(), 12);
    EXPECT_TRUE(starter::presetForChoice("Bill")->prompt.contains(QStringLiteral("Amount: ₹{{amount}}\n\n{{details}}")));
}

TEST(BuilderStarterData, PresetNamesHideAppsTheUserDidNotCreate) {
    const auto names = starter::presetAppNames();
    EXPECT_EQ(names.size(), 20);   // three retired names are preset names too
    EXPECT_TRUE(starter::isHiddenPresetApp("Payment Reminder", {}));
    // The second argument lists the apps the user created. The match ignores case, so payment
    // reminder is enough to keep Payment Reminder visible.
    EXPECT_FALSE(starter::isHiddenPresetApp("Payment Reminder", {"payment reminder"}));
    EXPECT_TRUE(starter::isHiddenPresetApp("Bill", {}));
    EXPECT_FALSE(starter::isHiddenPresetApp("Rewrite", {}));
}

TEST(BuilderStarterData, SeedingWritesOnlyMissingKeys) {
    Defaults defaults{QString()};
    // Has to be set before seeding: PDF must survive, while the prefix, template and prompt keys,
    // absent until then, are filled in.
    defaults.setString("wexaBuilderFormat.Rewrite", "PDF");
    starter::seedStarterApp(starter::starterApps().first(), defaults);
    EXPECT_EQ(defaults.stringValue("wexaBuilderFormat.Rewrite"), "PDF");
    EXPECT_EQ(defaults.stringValue("wexaBuilderPrefix.Rewrite"), "rewrite");
    EXPECT_EQ(defaults.stringValue("wexaBuilderTemplate.Rewrite"), "Blank");
    EXPECT_EQ(defaults.stringValue("wexaBuilderPrompt.Rewrite"), "Professional rewrite with preserved facts");
    EXPECT_EQ(starter::starterApps().size(), 10);
    EXPECT_EQ(starter::laterStarterApps().last().name, "Bill");
}

TEST(BuilderStarterData, RenamesCarryFieldsFromTheFirstOlderName) {
    struct Case { QStringList listed; QString renamed; QString source; };
    const Case cases[] = {
        {{"Happy Birthday Wishes"}, "HBD", "Happy Birthday Wishes"},
        {{"wish"}, "Wish", ""},                         // differs only in case: nothing to copy
        {{"Bill", "bill builder"}, "Bill", ""},         // "Bill" comes first and decides
        {{"bill builder"}, "Bill", "bill builder"},
    };
    for (const auto& c : cases) {
        // Two cases rename to Bill, so each case gets its own Defaults object instead of reusing
        // the keys of the one before.
        Defaults defaults{QString()};
        defaults.setString("wexaCustomBuilderAppsJSON",
                           QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(c.listed)).toJson()));
        for (const auto& app : c.listed) {
            defaults.setString("wexaBuilderPrefix." + app, "old-" + app);
            defaults.setStringList("wexaBuilderVariableTypes." + app, {"Number"});
            defaults.setBytes("wexaBuilderDefaultRTF." + app, "{\\rtf1 x}");
        }
        defaults.setString("wexaBuilderCreditCost." + c.renamed, "5");
        for (const auto& rename : starter::starterRenames())
            if (rename.newName == c.renamed) starter::carryOverRename(rename, defaults);
        if (c.source.isEmpty()) {
            // With Bill itself listed, the setup loop has already written its prefix, so absence
            // can only be checked when the new name is not listed. This contains is
            // case-sensitive: wish does not count as Wish, and the check runs.
            if (!c.listed.contains(c.renamed)) {
                EXPECT_FALSE(defaults.contains("wexaBuilderPrefix." + c.renamed)) << c.listed.join(",").toStdString();
            }
            continue;
        }
        EXPECT_EQ(defaults.stringValue("wexaBuilderPrefix." + c.renamed), "old-" + c.source);
        EXPECT_EQ(defaults.stringList("wexaBuilderVariableTypes." + c.renamed), QStringList{"Number"});
        EXPECT_EQ(defaults.bytesValue("wexaBuilderDefaultRTF." + c.renamed), "{\\rtf1 x}");
        EXPECT_EQ(defaults.stringValue("wexaBuilderCreditCost." + c.renamed), "5");   // its own value stays
    }
}

}  // namespace
