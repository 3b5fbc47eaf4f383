/*
 * Checks the rules that turn a finished result into a saved shortcut, without any widgets. Tables
 * cover the pure steps: choosing the destination collections, filling in the shortcut and
 * labelling the file. The fixture then runs the complete save against a fake host that logs its
 * calls, and compares the status shown afterwards. That status depends on the host's answer, which
 * may be a different code, an empty one, or a write that reports back later.
 */
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderEditorHost.h"
#include "builder/output/panels/OutputReview.h"
#include "core/Defaults.h"

#include <gtest/gtest.h>

#include <utility>

using namespace nubo;

namespace {

// Due is listed as a variable but has no value, and Acme carries spaces. The name and the code
// treat both differently, so the tests below depend on these details.
BuilderEditorValues invoiceValues() {
    BuilderEditorValues v;
    v.shortcutPrefix = "invoice";
    v.variableNames = "Client Name, Amount, Due";
    v.inputValues = {{"Client Name", " Acme "}, {"Amount", "500"}};
    v.output = "Invoice for Acme";
    return v;
}

}  // namespace

TEST(OutputReview, TheSavedShortcutFollowsTheDestinationsAndTheKindOfResult) {
    // The collections that exist. A picked name missing from this list counts as stale.
    const QStringList options{"Clients", "Invoice Maker", "Sales"};
    // ensured is the expected destination list. groups stays unset unless there is more than one
    // destination, while group always holds a single name.
    struct Case {
        const char* what;
        QSet<QString> selected;
        const char* format;
        const char* path;
        QStringList ensured;
        const char* group;
        std::optional<QStringList> groups;
        const char* text;
    };
    // Compare the first and the stale case. With nothing picked, the app's name becomes the
    // destination; with only a vanished pick the list is empty, yet the shortcut's group still
    // falls back to the app's name. The two picks are given out of order because a set has none,
    // and must come back as Clients, Sales.
    const Case cases[] = {
        {"no destination", {}, "Text", "", {"Invoice Maker"}, "Invoice Maker", std::nullopt, "Invoice for Acme"},
        {"two destinations", {"Sales", "Clients"}, "Email", "", {"Clients", "Sales"}, "Clients",
         QStringList{"Clients", "Sales"}, "Invoice for Acme"},
        {"one destination", {"Sales"}, "WhatsApp", "", {"Sales"}, "Sales", std::nullopt, "Invoice for Acme"},
        {"stale destinations", {"Gone"}, "PDF", "/out/inv.pdf", {}, "Invoice Maker", std::nullopt, ""},
        {"a video", {}, "Video", "/out/clip.mp4", {"Invoice Maker"}, "Invoice Maker", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        auto v = invoiceValues();
        v.selectedOutputCollections = c.selected;
        v.outputFormat = c.format;
        v.outputPath = c.path;
        const auto destinations = outputReview::saveDestinations("Invoice Maker", v, options);
        EXPECT_EQ(destinations, c.ensured) << c.what;
        const Clip clip = outputReview::resultShortcut("Invoice Maker", v, destinations, "invoice-Acme-500");
        // The code goes in without a slash and gets one in the key.
        EXPECT_EQ(clip.key, "/invoice-Acme-500") << c.what;
        // Values as typed, joined in variable order; a variable without an entry is skipped.
        EXPECT_EQ(clip.name, "Invoice Maker \u00B7  Acme  \u00B7 500") << c.what;
        EXPECT_EQ(clip.group, c.group) << c.what;
        EXPECT_EQ(clip.groups, c.groups) << c.what;
        // A result with a file leaves the text empty and puts its path in files instead.
        EXPECT_EQ(clip.text, c.text) << c.what;
        const bool file = QString(c.path).size() > 0;
        EXPECT_EQ(clip.files, file ? QStringList{c.path} : QStringList()) << c.what;
        // Set in both cases: a text result stores an explicit false, not an unset value.
        EXPECT_EQ(clip.directMediaPaste, std::optional(file)) << c.what;
        EXPECT_FALSE(clip.appBundleIdentifier || clip.appPath || clip.isMathResult || clip.webURL ||
                     clip.defaultMediaArticle)
            << c.what;
    }
    // An app without values is named alone.
    BuilderEditorValues bare;
    // No values means no separator after the name either.
    EXPECT_EQ(outputReview::resultShortcut("Notes", bare, {"Notes"}, "notes").name, "Notes");
}

TEST(OutputReview, TheResultFileIsLabelledByItsEnding) {
    const struct {
        const char* path;
        const char* symbol;
        const char* description;
    } cases[] = {
        {"/o/REPORT.PDF", "doc.richtext", "all PDF pages"},
        {"/o/a.mp4", "film", "video preview"},
        {"/o/page.html", "photo", "HTML page preview"},
        {"/o/page.htm", "photo", "image preview"},
        {"/o/picture.png", "photo", "image preview"},
    };
    for (const auto& c : cases) {
        const auto label = outputReview::fileLabel(c.path);
        EXPECT_EQ(label.symbol, c.symbol) << c.path;
        EXPECT_EQ(label.description, c.description) << c.path;
    }
}

// calls keeps ensure and save in one list, so their order can be checked. stored is read at the
// moment of saving, so each test sets the host's answer first.
class SaveResultTest : public ::testing::Test {
protected:
    SaveResultTest() {
        host.clips = [] { return QList<Clip>{}; };
        host.onEnsureCollections = [this](const QStringList& names) { calls << "ensure:" + names.join(","); };
        host.onSave = [this](const Clip& clip) {
            calls << "save:" + clip.key;
            return SavedOutput{stored};
        };
        state.edit([](BuilderEditorValues& v) { v = invoiceValues(); });
    }

    Defaults defaults{QString()};
    AIUtilityBuilderState state{"Invoice Maker", defaults, [] { return QList<Clip>{}; }};
    BuilderEditorHost host;
    QStringList calls;
    QString stored;
};

TEST_F(SaveResultTest, TheStatusNamesTheCodeTheHostStored) {
    // The host made the code unique; the status must not name the computed one.
    stored = "/invoice-Acme-500-2";
    outputReview::saveResultAsShortcut(state, host);
    // The collection must be ensured before the shortcut goes into it. The key is the prefix, then
    // the trimmed values in variable order: invoice, Acme, 500, with Due left out.
    EXPECT_EQ(calls, (QStringList{"ensure:Invoice Maker", "save:/invoice-Acme-500"}));
    EXPECT_EQ(state.values().status,
              "Saved as /invoice-Acme-500-2. Type it in another app to expand or attach the result.");
    // Nothing else changes, so the same result can be saved again.
    EXPECT_EQ(state.values().output, "Invoice for Acme");
}

TEST_F(SaveResultTest, ARefusedSaveIsNotReportedAsSaved) {
    // An empty code is how the host says it did not save.
    stored = "";
    outputReview::saveResultAsShortcut(state, host);
    // Both calls still took place; the refusal is known only from the answer to the second.
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(state.values().status, outputReview::notSavedStatus);
}

// "Saved as" was said as the shortcut was handed to the host, before its write
// failed on a full disk.
TEST_F(SaveResultTest, SavedIsSaidOnceTheShortcutIsOnDisk) {
    // Keeps the callback that reports the end of the write, so the test decides when it lands. An
    // empty message means success, any other text is the error to show.
    std::function<void(const QString&)> landing;
    host.onSave = [&](const Clip& clip) {
        return SavedOutput{clip.key, [&](QObject*, std::function<void(const QString&)> done) { landing = done; }};
    };
    const QString full = "Could not save shortcuts: No space left on device";
    for (const QString& answer : {full, QString()}) {
        state.setStatus({});
        outputReview::saveResultAsShortcut(state, host);
        ASSERT_TRUE(landing);
        EXPECT_EQ(state.values().status, "") << "nothing is said before the write lands";
        // Empties landing before calling it, so the check in the next round can pass only with a
        // newly handed over callback.
        std::exchange(landing, nullptr)(answer);
        EXPECT_EQ(state.values().status, answer.isEmpty() ? outputReview::savedStatus("/invoice-Acme-500") : full);
    }
}

// With neither prefix nor values the save stops before the host is asked at all, so no empty
// collection is left behind.
TEST_F(SaveResultTest, NothingIsSavedUnderABareCode) {
    state.edit([](BuilderEditorValues& v) {
        v.shortcutPrefix.clear();
        v.inputValues.clear();
    });
    outputReview::saveResultAsShortcut(state, host);
    EXPECT_TRUE(calls.isEmpty());
}
