/*
 * Checks how templates are offered, applied, saved and read back per app. A save writes the fields
 * of the editor values under separate keys in Defaults, built from the app and template name, and
 * adds the name to the app's list. Choosing a listed name reads those keys back; otherwise a
 * built-in style is applied. Because the keys are plain joined names, the rules on names keep two
 * templates from writing to the same ones.
 */
#include "builder/output/template/TemplateLibrary.h"

#include "core/Defaults.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {

const QString templateApp = QStringLiteral("Invoice");

// key("Bill", ".style") gives wexaAppTemplate.Invoice.Bill.style. The app name is written out
// here, so it must stay equal to templateApp.
QString key(const QString& name, const char* suffix) {
    return QStringLiteral("wexaAppTemplate.Invoice.") + name + QLatin1String(suffix);
}

// An empty rtf argument still sets templateRTFData, to a value with no bytes; a plain template
// needs reset().
BuilderEditorValues richTemplate(const QString& text, const QByteArray& rtf) {
    BuilderEditorValues v;
    v.prompt = text;
    v.templateRTFData = rtf;
    v.templateStyle = QStringLiteral("Bill");
    v.templateFontSize = 14;
    v.templateBold = true;
    v.predefinedDetails = QStringLiteral("Acme Ltd");
    v.mediaReferencePaths = QStringList{QStringLiteral("/refs/a.png")};
    return v;
}

}  // namespace

// The gallery shows eight of the eleven built-in styles. Saved names follow the built-in ones even
// when they repeat one, which is why Bill appears twice. The gallery filter goes by name: a saved
// Modern is left out like the built-in one, so only Bill and Mine follow the first eight chips.
TEST(TemplateLibrary, ChoicesAndChipsFollowTheSavedNames) {
    Defaults defaults{QString()};
    EXPECT_EQ(templateLibrary::templateChoices(defaults, templateApp), templateLibrary::builtInStyles());
    EXPECT_EQ(templateLibrary::builtInStyles().size(), 11);
    EXPECT_EQ(templateLibrary::galleryChoices(templateLibrary::templateChoices(defaults, templateApp)).size(), 8);

    defaults.setStringList(QStringLiteral("wexaAppBuilderSavedTemplates.Invoice"), {"Bill", "Modern", "Mine"});
    const auto choices = templateLibrary::templateChoices(defaults, templateApp);
    EXPECT_EQ(choices.count("Bill"), 2);
    EXPECT_EQ(choices.mid(11), (QStringList{"Bill", "Modern", "Mine"}));
    const auto chips = templateLibrary::galleryChoices(choices);
    EXPECT_FALSE(chips.contains("Modern"));
    EXPECT_EQ(chips.mid(8), (QStringList{"Bill", "Mine"}));
}

// Built-in tokens such as date and details stay, as do the inputs Candidate and Role, while the
// amount in the Bill preset becomes the plain word Amount. Modern leaves the text alone and Blank
// empties it, yet both drop the RTF like the rest.
TEST(TemplateLibrary, BuiltInStylesApplyTheirPresetWithinTheAppsTokens) {
    struct Case {
        const char* choice;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        // The first preset whose style matches: "Appointment Letter", its
        // tokens outside the app's inputs turned into words.
        {"Formal Letter", "old",
         "APPOINTMENT LETTER\nTo: {{candidate}}\nPosition: {{role}}\nJoining date: Startdate\nCompensation: "
         "Salary\n\n{{details}}"},
        {"Bill", "old", "INVOICE\nInvoice date: {{date}}\nSeller: Collection1\nCustomer: Collection2\nAmount: "
                        "₹Amount\n\n{{details}}"},
        {"Modern", "kept text", "kept text"},
        {"Blank", "old", ""},
    };
    Defaults defaults{QString()};
    for (const auto& c : cases) {
        auto v = richTemplate(QString::fromUtf8(c.before), "{\\rtf1 old}");
        v.variableNames = QStringLiteral("Candidate, Role");
        templateLibrary::selectTemplate(v, templateApp, defaults, QString::fromUtf8(c.choice));
        EXPECT_EQ(v.prompt, QString::fromUtf8(c.after)) << c.choice;
        EXPECT_EQ(v.templateStyle, QString::fromUtf8(c.choice));
        EXPECT_FALSE(v.templateRTFData) << c.choice;
        EXPECT_EQ(v.templateFontSize, 14) << "a style keeps the body formatting";
    }
}

// The name is trimmed before use and also becomes the style. As Bill is a built-in style too, the
// test shows that a saved template wins over the preset of the same name.
TEST(TemplateLibrary, SavedTemplatesComeBackFieldForField) {
    Defaults defaults{QString()};
    auto saved = richTemplate(QStringLiteral("Dear {{client}}"), "{\\rtf1 Dear}");
    saved.newTemplateName = QStringLiteral("  Bill  ");
    ASSERT_TRUE(templateLibrary::saveReusableTemplate(saved, templateApp, defaults));
    EXPECT_EQ(saved.templateStyle, "Bill");
    EXPECT_EQ(defaults.stringValue(key("Bill", ".style")), "Bill");

    // The target starts with different values, so the checks pass only if loading really sets
    // them. Even the resolution, left at its default when saving, replaces the 4K.
    BuilderEditorValues v;
    v.templateBold = true;
    v.templateFontSize = 9;
    v.imageResolution = QStringLiteral("4K");
    templateLibrary::selectTemplate(v, templateApp, defaults, QStringLiteral("Bill"));   // the saved one, not the preset
    EXPECT_EQ(v.prompt, "Dear {{client}}");
    EXPECT_EQ(v.templateRTFData, QByteArray("{\\rtf1 Dear}"));
    EXPECT_EQ(v.predefinedDetails, "Acme Ltd");
    EXPECT_EQ(v.templateFontSize, 14);
    EXPECT_EQ(v.mediaReferencePaths, QStringList{"/refs/a.png"});
    EXPECT_EQ(v.imageResolution, "2K");

    // Missing traits read as off; a size that is not a number leaves the size alone.
    defaults.remove(key("Bill", ".bold"));
    defaults.setString(key("Bill", ".fontSize"), QStringLiteral("large"));
    v.templateBold = true;
    v.templateFontSize = 9;
    templateLibrary::selectTemplate(v, templateApp, defaults, QStringLiteral("Bill"));
    EXPECT_FALSE(v.templateBold);
    EXPECT_EQ(v.templateFontSize, 9);
}

TEST(TemplateLibrary, SavingPlainDropsTheEarlierRichText) {
    Defaults defaults{QString()};
    auto v = richTemplate(QStringLiteral("Rich"), "{\\rtf1 Rich}");
    v.newTemplateName = QStringLiteral("Letter");
    templateLibrary::saveReusableTemplate(v, templateApp, defaults);
    v.prompt = QStringLiteral("Plain now");
    // Saving again under the same name overwrites the stored fields, so an absent RTF has to
    // remove its key. If it stayed, the next load would pair the text "Plain now" with the older
    // rich text.
    v.templateRTFData.reset();
    templateLibrary::saveReusableTemplate(v, templateApp, defaults);

    EXPECT_FALSE(defaults.contains(key("Letter", ".rtf")));
    BuilderEditorValues applied;
    // The editor's own RTF must go as well, since it belongs to the template shown before.
    applied.templateRTFData = QByteArray("{\\rtf1 other}");
    templateLibrary::selectTemplate(applied, templateApp, defaults, QStringLiteral("Letter"));
    EXPECT_EQ(applied.prompt, "Plain now");
    EXPECT_FALSE(applied.templateRTFData);
}

// The name is matched against the saved list without regard to case before the keys are built.
// Saving invoice therefore overwrites the entry Invoice instead of adding a second one that
// differs in case alone.
TEST(TemplateLibrary, ANameInOtherLetterCaseSavesUnderTheListedSpelling) {
    Defaults defaults{QString()};
    auto v = richTemplate(QStringLiteral("First"), "{\\rtf1 First}");
    v.newTemplateName = QStringLiteral("Invoice");
    templateLibrary::saveReusableTemplate(v, templateApp, defaults);
    v.prompt = QStringLiteral("Second");
    v.newTemplateName = QStringLiteral("invoice");
    templateLibrary::saveReusableTemplate(v, templateApp, defaults);

    EXPECT_EQ(templateLibrary::savedTemplateNames(defaults, templateApp), QStringList{"Invoice"});
    EXPECT_FALSE(defaults.contains(key("invoice", ".prompt")));
    EXPECT_EQ(v.templateStyle, "Invoice");
    BuilderEditorValues applied;
    templateLibrary::selectTemplate(applied, templateApp, defaults, QStringLiteral("Invoice"));
    EXPECT_EQ(applied.prompt, "Second");
}

// A name of white space alone is empty once trimmed. The save returns false without touching the
// store or the values, and unlike the refusals for dotted or clashing names it sets no status.
TEST(TemplateLibrary, ABlankNameSavesNothing) {
    Defaults defaults{QString()};
    auto v = richTemplate(QStringLiteral("Text"), {});
    v.newTemplateName = QStringLiteral(" \n ");
    v.status = QStringLiteral("before");
    EXPECT_FALSE(templateLibrary::saveReusableTemplate(v, templateApp, defaults));
    EXPECT_TRUE(defaults.keys().isEmpty());
    EXPECT_EQ(v.status, "before");
    EXPECT_EQ(v.templateStyle, "Bill");
}

TEST(TemplateLibrary, PrefillAndDefaultLabel) {
    Defaults defaults{QString()};
    BuilderEditorValues v;
    // With the default style the suggestion comes from the app's name; with Receipt chosen, the
    // style itself is suggested.
    EXPECT_EQ(templateLibrary::savePrefill(v, templateApp), "Invoice Template");
    v.templateStyle = QStringLiteral("Receipt");
    EXPECT_EQ(templateLibrary::savePrefill(v, templateApp), "Receipt");

    EXPECT_EQ(templateLibrary::defaultTemplateLabel(defaults, templateApp), "Default: Not set");
    defaults.setString(QStringLiteral("wexaBuilderFinalTemplate.Invoice"), QString());
    EXPECT_EQ(templateLibrary::defaultTemplateLabel(defaults, templateApp), "Default: ");
}

TEST(TemplateLibrary, TwoAppsNeverShareTheKeysOfATemplate) {
    // App "A.B" with template "C" and templateApp "A" with template "B.C" would both
    // write "wexaAppTemplate.A.B.C…": whichever comes second is refused.
    Defaults defaults{QString()};
    auto first = richTemplate(QStringLiteral("First"), {});
    first.newTemplateName = QStringLiteral("C");
    ASSERT_TRUE(templateLibrary::saveReusableTemplate(first, QStringLiteral("A.B"), defaults));
    auto second = richTemplate(QStringLiteral("Second"), {});
    second.newTemplateName = QStringLiteral("B.C");
    EXPECT_FALSE(templateLibrary::saveReusableTemplate(second, QStringLiteral("A"), defaults));
    EXPECT_EQ(second.status, "A template name cannot contain “.”. Choose another name.");
    EXPECT_EQ(defaults.stringValue(QStringLiteral("wexaAppTemplate.A.B.C.prompt")), "First");
    EXPECT_TRUE(templateLibrary::savedTemplateNames(defaults, QStringLiteral("A")).isEmpty());

    // A dotted name saved before keeps its keys, also against a newer app.
    defaults.setStringList(QStringLiteral("wexaAppBuilderSavedTemplates.X"), {"Y.Z"});
    defaults.setString(QStringLiteral("wexaAppTemplate.X.Y.Z.prompt"), QStringLiteral("Older"));
    // App X.Y with Z and app X with Y.Z join to the same key prefix, so this name is refused
    // though it has no dot itself. The check has to look at the templates of other apps, not just
    // at its own list.
    auto newer = richTemplate(QStringLiteral("Newer"), {});
    newer.newTemplateName = QStringLiteral("Z");
    EXPECT_FALSE(templateLibrary::saveReusableTemplate(newer, QStringLiteral("X.Y"), defaults));
    EXPECT_EQ(newer.status, "“Z” would overwrite the template “Y.Z” of the app “X”. Choose another name.");
    EXPECT_EQ(defaults.stringValue(QStringLiteral("wexaAppTemplate.X.Y.Z.prompt")), "Older");
    auto again = richTemplate(QStringLiteral("Edited"), {});
    again.newTemplateName = QStringLiteral("y.z");   // the listed dotted name saves as before
    EXPECT_TRUE(templateLibrary::saveReusableTemplate(again, QStringLiteral("X"), defaults));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("wexaAppTemplate.X.Y.Z.prompt")), "Edited");
}
