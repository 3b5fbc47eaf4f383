/*
 * Checks the steps that turn an editor snapshot into generation inputs: placeholder values, the
 * prompt, whether generating is possible, the image references and the saved media file. Each test
 * fills its inputs by hand, calls free functions and compares what they return; no generator runs
 * and no request is sent. KeyStore is set up through static calls, so the fixture installs an
 * in-memory store before a test and removes it, with the cache, afterwards.
 */
#include "builder/output/GenerationInputs.h"

#include "builder/output/BuilderEditorSnapshot.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

Clip record(const char* name, const char* text, const char* group, QStringList files = {}) {
    return Clip{.key = QStringLiteral("/") + name, .name = name, .text = text, .group = group, .files = files};
}

// The key account is "acct." plus the id, so profile "gem" finds its key only where a test stores
// one under "acct.gem".
CollectionAIModelProfile profile(const char* id, const char* provider) {
    return {.id = id, .name = id, .provider = provider, .model = "m", .keyAccount = QStringLiteral("acct.") + id};
}

class GenerationInputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KeyStore::setBackend(&keyring);
        KeyStore::resetCache();
    }
    void TearDown() override {
        // KeyStore was given the address of a fixture member, so it must let go of it before the
        // fixture is destroyed.
        KeyStore::setBackend(nullptr);
        KeyStore::resetCache();
    }
    MemorySecretStore keyring;
};

}  // namespace

// Only the "Collection:" entries of the order take a number: Customers becomes collection1 and
// Products collection2, though they stand third and fourth in the list.
TEST_F(GenerationInputsTest, ValueMapNumbersTheCollectionSlotsInSlotOrder) {
    BuilderEditorSnapshot editor;
    editor.formulaInitialized = true;
    editor.formulaOrder = {"Action: quote", "Variable: Amount", "Collection: Customers", "Collection: Products"};
    // The typed collection1 loses while a Customers slot has records, and comes through at the
    // end, when no slot claims that name.
    editor.inputValues = {{"Amount", "100"}, {"collection1", "typed over"}};
    editor.formulaRules = "Grand Total = Amount * 2";
    editor.collectionValues = {{"Products", "  Pens and paper  "}};
    // Groups match without regard to case, so "customers" and "Customers" both land in slot 1.
    // "Suppliers" has no slot and must not show up.
    const QList<Clip> chosen{record("Acme", "Main Street 1", "customers", {"/x/logo.png", "/y/map.pdf"}),
                             record("Zed", "Hill Road", "Customers"), record("Other", "elsewhere", "Suppliers")};

    const QMap<QString, QString> values = templateValueMap(editor, chosen);
    // Media appear by file name without their folders, and each record takes one line.
    EXPECT_EQ(values.value("collection1"),
              "Acme: Main Street 1 [attached media: logo.png, map.pdf]\nZed: Hill Road");
    // No chosen record belongs to Products, so its typed value is used, with the outer spaces
    // trimmed.
    EXPECT_EQ(values.value("collection2"), "Pens and paper");
    EXPECT_EQ(values.value("Amount"), "100");
    // The formula name "Grand Total" becomes the key "grandtotal", and 100 * 2 is written with two
    // decimals.
    EXPECT_EQ(values.value("grandtotal"), "200.00");
    EXPECT_FALSE(values.contains("collection3"));

    EXPECT_EQ(resolvedCollectionValue("Nothing", 1, chosen, {}), "");
    // Without a user order the default slots apply: collections sorted by name.
    editor.formulaInitialized = false;
    editor.selectedCollections = {"Products", "Customers"};
    EXPECT_EQ(templateValueMap(editor, chosen).value("collection2"), "Pens and paper");
    editor.selectedCollections.clear();
    EXPECT_EQ(templateValueMap(editor, chosen).value("collection1"), "typed over");
}

// The sources are added from weakest to strongest: generic sentence, typed text, stored prompt,
// stored description. Each assertion shows the newer one winning over those before it.
TEST_F(GenerationInputsTest, InstructionsFallBackToThePurpose) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    const QString generic = "Create a polished, useful output for the action Quote. Use the action name, selected "
                            "collection data, and output format to choose a sensible result. Avoid inventing personal "
                            "or factual details.";
    // Text of spaces alone counts as missing.
    EXPECT_EQ(actionPurposeText(defaults, "Quote", "  "), generic);
    EXPECT_EQ(actionPurposeText(defaults, "Quote", " typed at creation "), "typed at creation");
    defaults.setString("wexaBuilderPrompt.Quote", "stored template");
    EXPECT_EQ(actionPurposeText(defaults, "Quote", "typed"), "stored template");
    defaults.setString("wexaBuilderDescription.Quote", " described ");
    EXPECT_EQ(actionPurposeText(defaults, "Quote", "typed"), "described");

    BuilderEditorSnapshot editor;
    editor.actionPurposeText = "the purpose";
    for (const char* blank : {"", " \n\t "}) {
        editor.prompt = blank;
        EXPECT_EQ(effectiveOutputPrompt(editor), "the purpose");
    }
    // Only the ends are trimmed; the placeholder stays for a later step to fill.
    editor.prompt = "\n Write {{amount}} \n";
    EXPECT_EQ(effectiveOutputPrompt(editor), "Write {{amount}}");
}

TEST_F(GenerationInputsTest, GenerateCheckLooksForAKeyOfTheFormatsProfile) {
    // Nothing is stored for "acct.nokey", which the image cases rely on.
    keyring.items.insert("acct.gem", "gk");
    keyring.items.insert("acct.oa", "ok");
    // For images the named profile decides: "nokey" fails even though "oa" has a key, while the
    // unknown "removed" falls back to "oa" and passes. The text key in apiKey does not help an
    // image, but it is enough for a PDF without profiles.
    const struct {
        const char* format;
        QList<CollectionAIModelProfile> profiles;
        const char* imageProfile;
        const char* apiKey;
        bool can;
    } cases[] = {
        // A video goes through the selected text profile and its key.
        {"Video", {profile("gem", "Google Gemini")}, "", "gk", true},
        {"Video", {profile("gem", "Google Gemini")}, "", "", false},
        {"Video", {profile("oa", "OpenAI")}, "", "k", false},
        {"Video", {profile("oa", "OpenAI"), profile("gem", "Google Gemini")}, "", "ok", false},
        {"Image", {profile("oa", "OpenAI"), profile("nokey", "gemini")}, "nokey", "", false},
        {"Image", {profile("oa", "OpenAI"), profile("nokey", "gemini")}, "removed", "", true},
        {"Image", {profile("claude", "Anthropic")}, "", "k", false},
        {"PDF", {}, "", "k", true},
        {"Text", {profile("gem", "Google Gemini")}, "", "", false},
    };
    // The check never waits for the keyring: a key it has not given yet counts as none.
    BuilderEditorSnapshot unread;
    unread.outputFormat = "Image";
    unread.modelProfiles = {profile("oa", "OpenAI")};
    EXPECT_FALSE(canGenerateSelectedOutput(unread));
    // A key for "oa" is in the store, so the refusal above comes from the empty cache and not from
    // a missing key.
    EXPECT_EQ(keyring.reads, 0);
    // The panel has the keys read in the background before it asks again.
    for (const char* account : {"acct.gem", "acct.oa", "acct.nokey"}) KeyStore::lookup(account);
    for (const auto& c : cases) {
        BuilderEditorSnapshot editor;
        editor.outputFormat = c.format;
        editor.modelProfiles = c.profiles;
        editor.imageModelProfileID = c.imageProfile;
        editor.apiKey = c.apiKey;
        EXPECT_EQ(canGenerateSelectedOutput(editor), c.can) << c.format << " " << c.imageProfile;
    }
}

// Explicit paths come first, then images of records in the selected collections. Here a.png is
// named three times but listed once, pen.JPG passes despite its upper-case extension, and the PDF
// and the unselected group are left out.
TEST_F(GenerationInputsTest, ReferencesAreAtMostThreeImagesCountedOnce) {
    BuilderEditorSnapshot editor;
    editor.selectedCollections = {"Products"};
    editor.clips = {record("Pen", "", "products", {"/m/pen.JPG", "/m/sheet.pdf", "/m/a.png"}),
                    record("Other", "", "Elsewhere", {"/m/other.png"})};
    editor.mediaReferencePaths = {"/m/a.png", "/m/a.png"};
    EXPECT_EQ(selectedImageReferences(editor), (QStringList{"/m/a.png", "/m/pen.JPG"}));
    // Switching this off drops the records' media and keeps the explicit paths.
    editor.includeSelectedMediaAsReference = false;
    EXPECT_EQ(selectedImageReferences(editor), (QStringList{"/m/a.png"}));
    editor.mediaReferencePaths = {"/1", "/2", "/3", "/4", "/5"};
    EXPECT_EQ(selectedImageReferences(editor).size(), 3);
}

TEST_F(GenerationInputsTest, GeneratedMediaIsNamedAfterTheApp) {
    QTemporaryDir dir;
    // The Attachments folder does not exist yet, so saving has to create it along with Generated.
    // The run " / " in the name shrinks to a single hyphen.
    const auto saved = saveGeneratedMedia("png-bytes", "png", dir.filePath("Attachments"), "Q3 / Sales report");
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    EXPECT_TRUE(QRegularExpression("/Attachments/Generated/Q3-Sales-report-[0-9A-F]{8}\\.png$").match(*saved).hasMatch())
        << saved->toStdString();
    QFile file(*saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "png-bytes");
    // Unusable characters at the start vanish, while those at the end leave one hyphen.
    EXPECT_EQ(generatedFileStem("../a_b-c/ü"), "a_b-c-");
    EXPECT_EQ(generatedFileStem("--/x"), "x");
    // Nothing usable remains of "../", so the name falls back to "generated".
    const QString unnamed = QFileInfo(newGeneratedFilePath(dir.path(), "../", "png")).fileName();
    EXPECT_TRUE(unnamed.startsWith("generated-")) << unnamed.toStdString();

    // A plain file where the folder should go makes creating the folder fail with EEXIST.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const auto blocked = saveGeneratedMedia("x", "png", dir.filePath("blocked"), "App");
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error(), dir.filePath("blocked") + ": " + qt_error_string(EEXIST) + ".");   // the folder and the reason
}
