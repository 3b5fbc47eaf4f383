/*
 * Checks how one app's builder settings travel between the key-value store and the editor state.
 * Tests seed per-app keys, open a state, change it through `edit`, and call `runWatches`, which
 * reacts to the changes and writes them back. The results are then read from the state's values or
 * straight from the store, and some tests open a second state to prove what persists. Helpers for
 * prefixes, the app list, block order, command keys, model choice and cover type are also called
 * directly. The last test covers API keys, whose saving finishes in the background.
 */
#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderAppStore.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "builder/editor/FormulaOrderModel.h"
#include "core/BuiltInCollections.h"
#include "core/Defaults.h"
#include "core/RichText.h"
#include "core/RtfCodec.h"

#include <gtest/gtest.h>

using namespace nubo;
namespace keys = nubo::builderStore;
namespace store = nubo::builderAppStore;

namespace {

// The fixture owns the store and the clip list, and states opened by a test work on those same
// objects. A test can therefore change the store behind an open state, or open an app twice to see
// what the first state left there.
class BuilderAppStoreTest : public ::testing::Test {
protected:
    // An editor that came on screen: loaded, and its watches have run.
    std::unique_ptr<AIUtilityBuilderState> open(const QString& app) {
        // The callback reads `clips` when it is called, not when the state is built. A test that
        // needs clips during loading must still fill the list before calling `open`.
        auto state = std::make_unique<AIUtilityBuilderState>(app, defaults, [this] { return clips; });
        state->loadConfiguration();
        // Loading fills in defaults and tidies stored text, and this pass is what puts those
        // results in the store. Tests that check keys right after `open` depend on it.
        state->runWatches();
        return state;
    }
    // Returning an optional keeps a missing key apart from a stored empty text: a comparison with
    // "" fails when the key is absent.
    std::optional<QString> text(const char* field, const QString& app) const {
        return defaults.stringValue(keys::perApp(field, app));
    }

    Defaults defaults{QString()};
    QList<Clip> clips;
};

TEST_F(BuilderAppStoreTest, AnAppWithoutKeysOpensWithTheDefaultsAndSavesThem) {
    const auto state = open("Bill Builder");
    const auto& v = state->values();
    EXPECT_EQ(v.prompt, "");
    EXPECT_EQ(v.shortcutPrefix, "bill-builder");
    EXPECT_EQ(v.outputFormat, "PDF");
    // With nothing stored, output goes to a collection named after the app itself.
    EXPECT_EQ(v.selectedOutputCollections, QSet<QString>{"Bill Builder"});
    EXPECT_EQ(v.templateStyle, "Blank");
    EXPECT_EQ(v.templateFontSize, 11);
    EXPECT_EQ(v.templateFontColor, "Ink");
    EXPECT_EQ(v.mediaAspectRatio, "16:9");
    EXPECT_EQ(v.imageResolution, "2K");
    EXPECT_EQ(v.videoModelID, "gemini-omni-1.1-flash");
    EXPECT_EQ(v.appCredits, "1");
    EXPECT_EQ(v.appIconSymbol, automaticAppIcon("Bill Builder"));
    // The load changed watched values, so the plain keys are written once.
    EXPECT_EQ(text(keys::prefix, "Bill Builder"), "bill-builder");
    EXPECT_EQ(text(keys::outputCollections, "Bill Builder"), "Bill Builder");
    EXPECT_EQ(text(keys::templateStyle, "Bill Builder"), "Blank");
    EXPECT_EQ(defaults.boolValue(keys::perApp(keys::bold, "Bill Builder")), false);
    // The block order is the exception among the checked keys: opening an app does not create it.
    EXPECT_FALSE(defaults.contains(keys::perApp(keys::formulaOrder, "Bill Builder")));
}

// Presence and type decide separately. A value that is present and of the right type wins even
// when empty, while one of the wrong type counts as not stored and gives way to the default.
TEST_F(BuilderAppStoreTest, StoredValuesReadByTypeAndPresence) {
    const QString app = "Quote";
    defaults.setString(keys::perApp(keys::prefix, app), "");                 // present but empty
    // The empty piece between the two commas is dropped, leaving three names: Qty, Price and Tax.
    // The single stored type is then padded to three with "String".
    defaults.setString(keys::perApp(keys::variables, app), "Qty, Price,, Tax");
    defaults.setStringList(keys::perApp(keys::variableTypes, app), {"Number"});
    defaults.setString(keys::perApp(keys::fontSize, app), "14");              // not a number
    defaults.setString(keys::perApp(keys::bold, app), "true");                // not a Boolean
    defaults.setBool(keys::perApp(keys::italic, app), true);
    defaults.setStringList(keys::perApp(keys::selectedRecords, app), {"A"});
    defaults.setString(keys::perApp(keys::collections, app), " Clients ,\nVendors,");
    defaults.setStringList(keys::perApp(keys::defaultMediaReferences, app), {"/ref.png"});
    // A default list exists as well, so this shows that the default is used only when the app's
    // own key is absent, not when its list is empty.
    defaults.setStringList(keys::perApp(keys::mediaReferences, app), {});    // empty list is present
    const auto state = open(app);
    const auto& v = state->values();
    EXPECT_EQ(v.shortcutPrefix, "");
    EXPECT_EQ(v.variableTypes, (QStringList{"Number", "String", "String"}));
    EXPECT_EQ(v.templateFontSize, 11);
    EXPECT_FALSE(v.templateBold);
    EXPECT_TRUE(v.templateItalic);
    // Names are split at commas and trimmed, including the line break, and the empty piece after
    // the last comma is dropped.
    EXPECT_EQ(v.selectedCollections, (QSet<QString>{"Clients", "Vendors"}));
    EXPECT_TRUE(v.mediaReferencePaths.isEmpty());
    // The tidied list replaces the untidy stored text during the first watch pass, without any
    // edit.
    EXPECT_EQ(text(keys::collections, app), "Clients, Vendors");
    // No clip belongs to the chosen collections, so the chosen record goes.
    EXPECT_EQ(defaults.stringList(keys::perApp(keys::selectedRecords, app)), QStringList());

    // Two variables with five stored types: a list that is too short is padded, but one that is
    // too long is not cut, so all five survive loading.
    defaults.setString(keys::perApp(keys::variables, "Two"), "a, b");
    defaults.setStringList(keys::perApp(keys::variableTypes, "Two"), {"Date", "Date", "Date", "Date", "Date"});
    EXPECT_EQ(open("Two")->values().variableTypes.size(), 5);
}

// The three names differ only in separator or letter case. A store that treated a slash as a path,
// or ignored case, would mix their settings up.
TEST_F(BuilderAppStoreTest, NamesWithSlashOrDotAreLiteralKeys) {
    for (const QString app : {"A/B", "A.B", "a.b"}) {
        auto state = open(app);
        state->edit([&](BuilderEditorValues& v) { v.prompt = "for " + app; });
        state->runWatches();
    }
    // Reading starts only after all three apps have been written, so two names sharing a key would
    // show up as the prompt of whichever was written last.
    for (const QString app : {"A/B", "A.B", "a.b"})
        EXPECT_EQ(open(app)->values().prompt, "for " + app);
    EXPECT_EQ(text(keys::prompt, "A/B"), "for A/B");
    EXPECT_EQ(text(keys::prefix, "A.B"), "a-b");
}

// The default template and the working draft live under separate keys. Setting a default copies
// the current draft, and later edits change only the draft.
TEST_F(BuilderAppStoreTest, SetAsDefaultKeepsTheLaterDraftOnReopen) {
    const QString app = "Letter";
    const auto rich = writeRtf(RichText("Dear"));
    {
        // The inner scope destroys the first state before the app is opened again, so the second
        // one can learn about the draft only from the store.
        auto state = open(app);
        state->edit([&](BuilderEditorValues& v) {
            v.prompt = "Dear";
            v.templateRTFData = rich;
            v.templateStyle = "Formal";
        });
        state->runWatches();
        // Copies the prompt, style and rich text as they are now. The edit that follows must leave
        // the default prompt at "Dear".
        state->setAsDefault();
        EXPECT_EQ(state->values().status, "“Formal” is now the default template for this app.");
        EXPECT_EQ(text(keys::finalTemplate, app), "Formal");
        EXPECT_EQ(defaults.bytesValue(keys::perApp(keys::defaultRTF, app)), rich);
        state->edit([](BuilderEditorValues& v) { v.prompt = "Dear friend"; });
        state->runWatches();
        // The rich template no longer matches the prompt: dropped from the editor and the store.
        EXPECT_FALSE(state->values().templateRTFData);
        EXPECT_FALSE(defaults.contains(keys::perApp(keys::templateRTF, app)));
    }
    const auto reopened = open(app);
    // Both a draft and a default prompt are stored at this point, and the draft wins on loading.
    EXPECT_EQ(reopened->values().prompt, "Dear friend");
    EXPECT_EQ(text(keys::defaultPrompt, app), "Dear");
    EXPECT_EQ(reopened->values().templateStyle, "Formal");

    // Set as Default without a rich template removes the old rich default.
    reopened->setAsDefault();
    EXPECT_FALSE(defaults.contains(keys::perApp(keys::defaultRTF, app)));
    EXPECT_EQ(open(app)->values().prompt, "Dear friend");
}

// The rich template is tied to the prompt by its plain text. The two are compared when a watch
// pass sees a changed prompt, not on loading and not on each edit.
TEST_F(BuilderAppStoreTest, RichTemplateSurvivesWhileItsTextIsThePrompt) {
    const QString app = "Card";
    defaults.setString(keys::perApp(keys::prompt, app), "Hello");
    defaults.setBytes(keys::perApp(keys::templateRTF, app), writeRtf(RichText("Hello")));
    auto state = open(app);
    ASSERT_TRUE(state->values().templateRTFData);
    state->edit([](BuilderEditorValues& v) { v.prompt = "Hello!"; });
    // The watch compares the prompt with its value at the last pass. Going from "Hello" to
    // "Hello!" and back leaves nothing to react to, so the intermediate mismatch does no harm.
    state->edit([](BuilderEditorValues& v) { v.prompt = "Hello"; });   // coalesced: no change seen
    state->runWatches();
    EXPECT_TRUE(state->values().templateRTFData);

    defaults.setBytes(keys::perApp(keys::templateRTF, "Bad"), "not rtf");
    auto bad = open("Bad");
    EXPECT_TRUE(bad->values().templateRTFData);   // loaded as is, dropped at the first prompt change
    bad->edit([](BuilderEditorValues& v) { v.prompt = "x"; });
    bad->runWatches();
    EXPECT_FALSE(bad->values().templateRTFData);
}

// A record stays selected only while its clip's group is among the chosen collections. Changing
// the collections therefore rewrites two keys, the collection list and the record list.
TEST_F(BuilderAppStoreTest, ChangingCollectionsPrunesRecordsOutsideThem) {
    Clip inClients;
    inClients.group = "clients";   // case ignored
    Clip inVendors;
    inVendors.group = "Vendors";
    clips = {inClients, inVendors};
    // Selected records are matched as upper-case UUID text without braces. `QUuid::toString` gives
    // lower case, hence the conversion.
    const auto id = [](const Clip& c) { return c.id.toString(QUuid::WithoutBraces).toUpper(); };
    defaults.setString(keys::perApp(keys::collections, "Inv"), "Vendors, Clients");
    defaults.setStringList(keys::perApp(keys::selectedRecords, "Inv"), {id(inClients), id(inVendors)});
    auto state = open("Inv");
    EXPECT_EQ(state->values().selectedRecordIDs.size(), 2);
    state->edit([](BuilderEditorValues& v) { v.selectedCollections = {"Clients", "Archive", "Bills"}; });
    state->runWatches();
    EXPECT_EQ(state->values().selectedRecordIDs, QSet<QString>{id(inClients)});
    // The chosen collections are an unordered set, so they are written in sorted order to give the
    // same text each time.
    EXPECT_EQ(text(keys::collections, "Inv"), "Archive, Bills, Clients");
    EXPECT_EQ(defaults.stringList(keys::perApp(keys::selectedRecords, "Inv")), QStringList{id(inClients)});
    state->edit([](BuilderEditorValues& v) { v.selectedCollections.clear(); });
    state->runWatches();
    // Clearing the choice stores an empty text instead of removing the key. With no collections
    // chosen, no record can stay selected.
    EXPECT_EQ(text(keys::collections, "Inv"), "");
    EXPECT_TRUE(state->values().selectedRecordIDs.isEmpty());
}

// Both functions lower-case the name and turn each run of other characters, including "é", into
// one dash. The derived form is cut at 12 characters and keeps dashes at its ends:
// "happy-birthday-wishes" becomes "happy-birthd". The created form has no dashes at its ends, and
// its results fit a cut at 14: "invoice-maker-2026" gives "invoice-maker-", then "invoice-maker".
TEST_F(BuilderAppStoreTest, PrefixesFromNames) {
    struct Case { const char* name; const char* derived; const char* created; };
    const Case cases[] = {
        {"Bill Builder", "bill-builder", "bill-builder"},
        {"Happy Birthday Wishes", "happy-birthd", "happy-birthday"},
        {"#1 Quote", "-1-quote", "1-quote"},
        {"Invoice Maker 2026!", "invoice-make", "invoice-maker"},   // no "-" left at the cut
        {"  Café Menu ", "-caf-menu-", "caf-menu"},
        {"!!!", "-", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store::derivedPrefix(c.name), c.derived) << c.name;
        EXPECT_EQ(store::createdPrefix(c.name), c.created) << c.name;
    }
}

// The list is accepted whole or not at all: a single number among the names yields an empty list,
// not the remaining names. A missing key and unreadable JSON also give an empty list.
TEST_F(BuilderAppStoreTest, ListedAppsNeedAnArrayOfTexts) {
    const std::pair<const char*, QStringList> cases[] = {
        {"[\"A\",\"B/C\"]", {"A", "B/C"}},
        {"[\"A\",1]", {}},
        {"{\"A\":1}", {}},
        {"not json", {}},
    };
    for (const auto& [json, apps] : cases) {
        defaults.setString(keys::appsJSON, json);
        EXPECT_EQ(store::listedApps(defaults), apps) << json;
    }
    defaults.remove(keys::appsJSON);
    EXPECT_TRUE(store::listedApps(defaults).isEmpty());
}

TEST_F(BuilderAppStoreTest, CreatingAnActionWritesOnlyWhatIsMissing) {
    // Stored for the new app before it is created. The open editor is set to HTML below, so
    // finding "Text" afterwards proves that creation did not overwrite it.
    defaults.setString(keys::perApp(keys::format, "Invoice Maker 2026!"), "Text");
    auto state = open("Current");
    state->edit([](BuilderEditorValues& v) {
        v.newActionName = "  Invoice Maker 2026! ";
        v.newActionPrompt = " Bills clients ";
        v.outputFormat = "HTML";
    });
    // The argument lists the apps that already exist, and the result is the name to open, trimmed
    // of outer spaces.
    EXPECT_EQ(state->createActionFromPrompt({"Current"}), "Invoice Maker 2026!");
    const QString app = "Invoice Maker 2026!";
    // This is the created form of the prefix; the derived form would be "invoice-make".
    EXPECT_EQ(text(keys::prefix, app), "invoice-maker");
    EXPECT_EQ(text(keys::prompt, app), "Bills clients");
    EXPECT_EQ(text(keys::description, app), "Bills clients");
    EXPECT_EQ(text(keys::format, app), "Text");   // stored before: kept
    EXPECT_EQ(text(keys::templateStyle, app), "Blank");
    EXPECT_EQ(text(keys::variables, app), "");

    // A listed app (case ignored) is opened, never overwritten.
    state->edit([](BuilderEditorValues& v) { v.newActionName = "invoice maker 2026!"; v.newActionPrompt = ""; });
    // The result uses the listed spelling, not the typed one, so the caller opens the keys that
    // already exist.
    EXPECT_EQ(state->createActionFromPrompt({"Current", app}), app);
    EXPECT_EQ(text(keys::prompt, app), "Bills clients");
    EXPECT_EQ(state->values().status, "“Invoice Maker 2026!” already exists; it is open now.");

    state->edit([](BuilderEditorValues& v) { v.newActionName = " \n"; });
    EXPECT_FALSE(state->createActionFromPrompt({}));
    EXPECT_EQ(state->values().status, "Give the action a short name first.");
}

// The stored description comes first, then the stored prompt, and both come before the text typed
// for a new action.
TEST_F(BuilderAppStoreTest, PurposeTextTakesTheFirstStoredText) {
    auto state = open("Menu");
    state->edit([](BuilderEditorValues& v) { v.newActionPrompt = "typed"; });
    defaults.setString(keys::perApp(keys::prompt, "Menu"), "from prompt");
    EXPECT_EQ(state->actionPurposeText(), "from prompt");
    // A description of only spaces still counts as stored. It hides the prompt, and because it is
    // blank the general wording with the app's name is used instead.
    defaults.setString(keys::perApp(keys::description, "Menu"), "  ");
    EXPECT_TRUE(state->actionPurposeText().startsWith("Create a polished, useful output for the action Menu."));
}

TEST_F(BuilderAppStoreTest, AStoredOrderFollowsNewVariablesWhileTheBlockEditorIsClosed) {
    const QString app = "Inv";
    defaults.setString(keys::perApp(keys::prefix, app), "inv");
    defaults.setString(keys::perApp(keys::variables, app), "Qty");
    defaults.setStringList(keys::perApp(keys::formulaOrder, app), {"Variable: Qty", "Variable: Gone", "Action: inv"});
    auto state = open(app);
    // Loading drops blocks that no longer match anything: "Gone" is not among the variables, while
    // "inv" matches the stored prefix.
    EXPECT_EQ(state->values().formulaOrder, (QStringList{"Variable: Qty", "Action: inv"}));
    state->edit([](BuilderEditorValues& v) { v.variableNames = "Qty, Amount"; });
    state->runWatches();
    EXPECT_EQ(defaults.stringList(keys::perApp(keys::formulaOrder, app)),
              (QStringList{"Variable: Qty", "Action: inv", "Variable: Amount"}));

    // With none stored, nothing is written until the order is arranged.
    auto plain = open("Plain");
    plain->edit([](BuilderEditorValues& v) { v.variableNames = "Amount"; });
    plain->runWatches();
    EXPECT_FALSE(defaults.contains(keys::perApp(keys::formulaOrder, "Plain")));
}

// Blocks are taken out first and then inserted together, in the order given, so the index counts
// positions in the shortened list. Moving "Action: a" to 2 leaves C and x, and 2 is the end. With
// one block taken out of three, 0 to 2 are valid and 3 is refused. A refused move leaves the order
// untouched, while a valid move returns true even if nothing ends up in a new place.
TEST_F(BuilderAppStoreTest, MovingBlocks) {
    struct Case { QStringList blocks; int index; bool moved; QStringList order; };
    const QStringList start{"Action: a", "Collection: C", "Variable: x"};
    const Case cases[] = {
        {{}, 0, false, start},
        {{"Variable: nope"}, 0, false, start},
        {{"Variable: x"}, 3, false, start},
        {{"Variable: x"}, -1, false, start},
        {{"Variable: x", "Action: a"}, 0, true, {"Variable: x", "Action: a", "Collection: C"}},
        {{"Action: a"}, 2, true, {"Collection: C", "Variable: x", "Action: a"}},
        {{"Collection: C"}, 1, true, start},
    };
    for (const auto& c : cases) {
        BuilderEditorValues v;
        v.formulaOrder = start;
        EXPECT_EQ(formulaOrder::move(v, "M", defaults, c.blocks, c.index), c.moved) << c.index;
        EXPECT_EQ(v.formulaOrder, c.order) << c.index;
    }
}

TEST_F(BuilderAppStoreTest, CommandKeyFollowsTheBlockOrder) {
    BuilderEditorValues v;
    v.shortcutPrefix = "invoice-maker";
    v.variableNames = "Amount, Note";
    v.selectedCollections = {"Clients"};
    v.inputValues = {{"Amount", " 2500 "}, {"Note", "a b/c"}};
    v.collectionValues = {{"Clients", ""}};
    // Without an arranged order the parts are prefix, collections, then variables, joined by
    // dashes. The empty value for Clients still takes its place, which gives the double dash. "
    // 2500 " is trimmed, and the space and slash in "a b/c" become dashes.
    EXPECT_EQ(shortcutKey(v), "invoice-maker--2500-a-b-c");
    // An arranged order also decides which parts appear: Clients and Note have no block here, so
    // they vanish from the key.
    v.formulaOrder = {"Variable: Amount", "Action: invoice-maker"};
    v.formulaInitialized = true;
    EXPECT_EQ(shortcutKey(v), "invoice-maker-2500");
    v.shortcutPrefix.clear();
    v.inputValues.clear();
    // With both parts empty the key is empty too, not a lone dash. The Action block still names
    // the old prefix, but the current prefix is what counts.
    EXPECT_EQ(shortcutKey(v), "");
    // Keys are limited to 40 characters, so a prefix of 50 is cut.
    v.shortcutPrefix = QString(50, u'x');
    EXPECT_EQ(shortcutKey(v).size(), 40);
}

TEST_F(BuilderAppStoreTest, OutputMembers) {
    BuilderEditorValues v;
    v.modelProfiles = CollectionAIModelProfile::curated();
    v.selectedModelProfileID = "google-gemini-pro";
    EXPECT_EQ(selectedModel(v).id, "google-gemini-pro");
    // An unknown profile id falls back to the first profile in the list, so a stale selection
    // still yields a usable model.
    v.selectedModelProfileID = "missing";
    EXPECT_EQ(selectedModel(v).id, v.modelProfiles.first().id);
    for (const auto& p : imageModelProfiles(v)) EXPECT_TRUE(p.provider == "OpenAI" || p.provider == "Google Gemini");
    // The mixed-case ending shows that the file extension is compared without regard to case.
    v.appCoverPath = "/covers/app-cover-1.WebM";
    EXPECT_TRUE(isCoverVideo(v));
    v.appCoverPath = "/covers/app-cover-1.png";
    EXPECT_FALSE(isCoverVideo(v));
}

}  // namespace

#include "ai/AIModelProfileStore.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "support/TestTime.h"

#include <QCoreApplication>

namespace {

// A new key appears in the editor at once, while the save to the keyring runs in the background
// and reports failure through the status text. The fixture is visible here because unnamed
// namespaces in one translation unit are the same namespace.
TEST_F(BuilderAppStoreTest, AnAddedModelIsSelectedAndAFailedKeySaveIsReported) {
    MemorySecretStore keyring;
    KeyStore::setBackend(&keyring);
    // `KeyStore` is shared by the whole process, so keys cached by earlier tests must be cleared
    // before the new backend is used.
    KeyStore::resetCache();
    auto profile = CollectionAIModelProfile::curated().at(4);
    auto state = open("Invoice");
    state->addModelProfile(profile, "sk-1");
    EXPECT_EQ(state->values().apiKey, "sk-1");   // shown before the keyring has it
    // Wait for the background save first, then process events, so that a result queued for this
    // thread reaches the state before the checks.
    KeyStore::waitForBackground();
    QCoreApplication::processEvents();
    EXPECT_EQ(state->values().selectedModelProfileID, profile.id);
    EXPECT_EQ(defaults.stringValue(keys::selectedAIModelProfile), profile.id);
    EXPECT_EQ(keyring.items.value(profile.keyAccount), "sk-1");
    EXPECT_TRUE(AIModelProfileStore::load(defaults).contains(profile));
    EXPECT_EQ(state->values().status, "");

    keyring.failing = true;
    state->addModelProfile(profile, "sk-2");
    // The failure arrives some time after the call returns, so the status is polled instead of
    // read once.
    EXPECT_TRUE(nubo::test::waitFor([&] { return state->values().status == "Could not save the API key to the system keyring."; }))
        << state->values().status.toStdString();
    // The backend is a local object of this test, so `KeyStore` must let go of it before it is
    // destroyed. Clearing the cache keeps "sk-1" and "sk-2" out of later tests.
    KeyStore::setBackend(nullptr);
    KeyStore::resetCache();
}

}  // namespace
