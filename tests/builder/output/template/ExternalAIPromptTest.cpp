/*
 * Checks the text that makeExternalAIPrompt builds from a builder's values, the app name, the
 * stored settings and a list of clips. Two tests compare the complete prompt character by
 * character, once with nearly all inputs filled in and once with almost nothing, so a change to a
 * heading, a blank line or the section order fails here. The formula preview is taken from
 * builderFormulas::formulaPreview with the same values, so its own wording is not fixed by these
 * tests. A short table then covers where the purpose text comes from.
 */
#include "builder/output/template/ExternalAIPrompt.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/BuilderVariablesModel.h"
#include "core/Defaults.h"

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::externalAIPrompt;
namespace keys = nubo::builderStore;

namespace {

// Both full comparisons end with this block. It starts with its own blank line, so it can follow
// directly on whichever section happens to come last.
const QString rules =
    "\n\nRULES\nUse only the supplied collection records, entered variables, configured formulas, and fixed details. "
    "Do not invent names, dates, amounts, contact information, or facts. If a required value is marked NOT PROVIDED, "
    "ask for it before creating the final output. Preserve the template’s purpose and create a readable, "
    "professional result.";

}  // namespace

// The inputs carry stray spaces and newlines on purpose: the template text, formulas, entered
// values and clip text must come out trimmed, while the fixed brand details keep their spaces.
TEST(ExternalAIPrompt, DescribesTheWholeApp) {
    BuilderEditorValues v;
    v.prompt = "  Bill {{clientname}}\n";
    v.templateStyle = "Bill";
    v.predefinedDetails = "  Acme Ltd ";
    v.templateBold = true;
    v.templateUnderline = true;
    // The size is cut to a whole number, not rounded: 12.9 must read "size=12 pt".
    v.templateFontSize = 12.9;
    v.assetPath = "/att/app-asset-1-logo.png";
    // The prompt names attachments by file name alone, so the "/att/" folder must not show up in
    // the expected text.
    v.referenceTemplatePaths = {"/att/template-reference-WexaInvoiceReference.png", "/att/q.pdf"};
    v.formulaRules = "\nGST = Amount * 18%\n";
    // Listed in the prompt as Brands, then clients, so the output does not follow the order of
    // selection.
    v.selectedCollections = {"clients", "Brands"};
    // The value picked for a collection appears as its command alias. Brands has no entry here and
    // must read "not set".
    v.collectionValues = {{"clients", "acme"}};
    v.variableNames = "Client Name, Amount";
    // One type for two variables: Amount has none of its own and must still be shown as String.
    v.variableTypes = {"String"};
    // A value of nothing but spaces counts as missing, so Amount gets the NOT PROVIDED line while
    // " Acme " is trimmed to "Acme".
    v.inputValues = {{"Client Name", " Acme "}, {"Amount", "   "}};
    Clip acme;
    // A key with a leading slash is shown with a backslash, "\acme"; the key "plain" below has no
    // slash and is shown bare.
    acme.key = "/acme";
    acme.name = "Acme Corp";
    acme.text = "\n Main St \n";
    acme.group = "Clients";
    acme.files = {"/m/logo.png", "/m/brief.pdf"};
    Clip plain;
    // This clip has blank text, no group and no files, so it yields a single line: no expanded
    // information, no media, and "Personal" in place of the group.
    plain.key = "plain";
    plain.name = "Plain";
    plain.text = "  ";
    Defaults defaults;
    defaults.setString(keys::perApp(keys::description, "Sales Bill"), "Make bills");

    // No shortcut prefix is set, so the action code falls back to the app name in lower case,
    // "\sales bill". The closing media section names just \acme, the one clip with files.
    EXPECT_EQ(makeExternalAIPrompt(v, "Sales Bill", defaults, {acme, plain}).toStdString(),
              (QString() + "Create the requested PDF output. Return the finished deliverable only, with no explanation.\n\n"
              "ACTION\nName: Sales Bill\nAction code: \\sales bill\nPurpose and instructions: Make bills\n\n"
              "COLLECTIONS AND EXPANDED SHORTCUT INFORMATION\nBrands (command alias: not set)\n"
              "clients (command alias: acme)\n"
              "• \\acme — Acme Corp [Clients]\n  Expanded information: Main St\n"
              "  Reference media: logo.png, brief.pdf\n  Attach with Nubo command: \\acme\n"
              "• plain — Plain [Personal]\n\n"
              "MISSING INFORMATION / VARIABLES\n• Client Name [String]: Acme\n"
              "• Amount [String]: NOT PROVIDED — ask for it; never guess\n\n"
              "FORMULAS\nGST = Amount * 18%\nExample values for preview only: " +
                  builderFormulas::formulaPreview(v) +
                  "\n\nOUTPUT TEMPLATE\nFormat: PDF\nStyle: Bill\nTemplate text: Bill {{clientname}}\n"
                  "Fixed brand details:   Acme Ltd \n"
                  "Typography: bold=true, italic=false, underline=true, size=12 pt, colour=Ink.\n"
                  "Visual reference templates (use as layout/style references only): "
                  "template-reference-WexaInvoiceReference.png, q.pdf.\n"
                  "Brand asset to attach separately: app-asset-1-logo.png.\n\n"
                  "REFERENCE MEDIA ATTACHMENTS\nAfter pasting this prompt into the AI composer, invoke these Nubo "
                  "shortcuts there as separate attachments: \\acme. Use the actual uploaded media as visual "
                  "references; do not treat the command text as content." +
                  rules)
                  .toStdString());
}

// With nothing configured, each section keeps its heading and gets a fixed sentence, while the
// reference media section drops out altogether.
TEST(ExternalAIPrompt, WritesTheFixedTextsForWhatIsMissing) {
    BuilderEditorValues v;
    v.shortcutPrefix = "memo-x";
    // Blank details become "None", although details with real content are passed on untrimmed.
    v.predefinedDetails = " \n";
    Defaults defaults;
    EXPECT_EQ(makeExternalAIPrompt(v, "Memo", defaults, {}).toStdString(),
              (QString() + "Create the requested PDF output. Return the finished deliverable only, with no explanation.\n\n"
              "ACTION\nName: Memo\nAction code: \\memo-x\nPurpose and instructions: Use the action name and template "
              "below.\n\nCOLLECTIONS AND EXPANDED SHORTCUT INFORMATION\nNo source collections selected.\n"
              "No shortcuts selected yet.\n\nMISSING INFORMATION / VARIABLES\nNo variable inputs configured.\n\n"
              "FORMULAS\nNo calculated fields configured.\nExample values for preview only: " +
                  builderFormulas::formulaPreview(v) +
                  "\n\nOUTPUT TEMPLATE\nFormat: PDF\nStyle: Blank\nTemplate text: Create a clean, polished template "
                  "using only the configured information.\nFixed brand details: None\n"
                  "Typography: bold=false, italic=false, underline=false, size=11 pt, colour=Ink." +
                  rules)
                  .toStdString());

    // The purpose: the description (an empty one too), else the stored template.
    const struct {
        // A null pointer means the key is never stored; "" means it is stored as an empty string.
        // The two must lead to different results.
        const char* description;
        const char* stored;
        QString purpose;
    } cases[] = {
        {"", "Stored", ""},
        {nullptr, "Stored", "Stored"},
        {nullptr, nullptr, "Use the action name and template below."},
    };
    for (const auto& c : cases) {
        Defaults d;
        if (c.description) d.setString(keys::perApp(keys::description, "Memo"), c.description);
        if (c.stored) d.setString(keys::perApp(keys::prompt, "Memo"), c.stored);
        // The match runs from the label to the next heading, so an empty purpose passes only if
        // nothing at all stands between them.
        EXPECT_TRUE(makeExternalAIPrompt(v, "Memo", d, {}).contains("\nPurpose and instructions: " + c.purpose +
                                                                     "\n\nCOLLECTIONS"))
            << c.purpose.toStdString();
    }
}
