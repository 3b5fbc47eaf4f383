// Builder commands typed in another application with the real binary: the
// app's settings seeded as the builder stores them, a record in the profile,
// a key in the keyring and the language model at a local fake.
#include "builder/commands/BuilderShortcutCommandCard.h"
#include "builder/commands/BuilderStoreKeys.h"
#include "core/CollectionRecord.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "core/ProfileActivation.h"
#include "support/DesktopTarget.h"
#include "support/FakeHttpServer.h"
#include "support/NuboApp.h"
#include "support/PickerWindow.h"
#include "support/TestTime.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;
namespace keys = nubo::builderStore;

namespace {

// A record fills its token with its name and its field lines.
const QString rendered = QStringLiteral("Invoice for Acme Ltd\nCity: Paris: 2500 (with fee 2550.00)");

// The Invoice app as the builder stores it.
void seedInvoice(Defaults& stored) {
    // The checks depend on these values: with Amount 2500 the calculation gives 2500 * 1.02 =
    // 2550, shown as 2550.00 in `rendered`. A changed formula or prompt needs `rendered` changed
    // with it.
    auto set = [&](const char* field, const QString& value) { stored.setString(keys::perApp(field, "Invoice"), value); };
    set(keys::prefix, "inv");
    set(keys::collections, "Customers");
    set(keys::variables, "Amount");
    set(keys::format, "Text");
    set(keys::calculations, "Fee = Amount * 1.02");
    set(keys::prompt, "Invoice for {{collection1}}: {{amount}} (with fee {{fee}})");
}

// Used both for the real profile's records file and for the off-screen picker, so both resolve a
// command alike. The alias is the part typed in `\inv-acme-2500`; the name and the City line are
// what end up in the text.
const CollectionRecord acme{.collection = "Customers", .name = "Acme Ltd", .alias = "acme", .values = {{"City", "Paris"}}};

// Where the card's controls sit for `query`: the picker's own view at the
// real window's size, laid out here and never shown.
// With `saved`, the card shows that finished run's result.
struct CardSpots {
    // A point stays null when its control was not found or, for the amount and Paste, is hidden.
    // Callers test for that before clicking.
    QPoint amount, output, generate, paste;
};
// The points fit the real card only while both pickers hold the same state, so the app, the
// record, the query and the window size must match what the running application has. They are
// plain values and outlive the picker built here.
CardSpots cardSpots(QSize windowSize, const QString& query, const std::optional<Clip>& saved = std::nullopt) {
    OffscreenPicker picker(windowSize);
    picker.defaults().setString(keys::appsJSON, "[\"Invoice\"]");
    seedInvoice(picker.defaults());
    picker.db().setCollectionRecords({acme});
    picker.search().setValue(query);
    if (saved) {
        picker.db().setClips({*saved});
        // Posted after the clip is in the database, and with the key stripped of its leading
        // slash: "/inv-acme-2500" is announced as "inv-acme-2500".
        NotificationCenter::shared().post(notifications::wexaBuilderGenerationFinished,
                                          {{"status", "Ready"}, {"key", saved->key.mid(1)}});
    }
    // Runs the event loop so the view can react to the query and lay itself out before positions
    // are read.
    QTest::qWait(nubo::test::scaledMs(50));
    FloatingPickerView& view = picker.view();
    CardSpots spots;
    // The amount field is recognised by its placeholder, the variable's name. Visibility is asked
    // relative to the view, because plain isVisible() is false for children of a window that was
    // never shown.
    for (auto* edit : view.findChildren<QLineEdit*>())
        if (edit->placeholderText() == "Amount" && edit->isVisibleTo(&view)) spots.amount = picker.centreOf(edit);
    if (auto* output = view.findChild<QComboBox*>("builderOutputMenu")) spots.output = picker.centreOf(output);
    if (auto* generate = view.findChild<QPushButton*>("builderGenerateButton")) spots.generate = picker.centreOf(generate);
    if (auto* paste = view.findChild<QPushButton*>("builderPasteButton"); paste && paste->isVisibleTo(&view))
        spots.paste = picker.centreOf(paste);
    return spots;
}

struct BuilderCommandsE2E : ::testing::Test {
    NuboApp app;
    DesktopTarget target{QStringLiteral("Builder target")};
    FakeHttpServer provider;
    QString slug = wexaProfileSlug("ann");

    // The order matters: settings, records, key and provider address are in place before the
    // application starts, and the account's profile must exist before a command is typed. A failed
    // ASSERT here makes the test body be skipped.
    void SetUp() override {
        {
            // The inner block ends this object's life before the application opens the same
            // settings file.
            Defaults stored(NuboApp::defaultsFile());
            stored.setString(keys::appsJSON, "[\"Invoice\",\"WhatsApp\"]");
            seedInvoice(stored);
            auto set = [&](const char* field, const QString& app, const QString& value) {
                stored.setString(keys::perApp(field, app), value);
            };
            set(keys::prefix, "WhatsApp", "wa");
            set(keys::variables, "WhatsApp", "Topic");
            set(keys::format, "WhatsApp", "WhatsApp");
            set(keys::prompt, "WhatsApp", "Say hello about the topic");
            ASSERT_TRUE(stored.flush());
        }
        const QJsonArray records{toJson(acme)};
        ASSERT_TRUE(NuboApp::seedShortcuts("ann", {}));
        ASSERT_TRUE(AtomicFile::write(QFileInfo(NuboApp::profileClipsFile(slug)).path() + "/collection-records.json",
                                      QJsonDocument(records).toJson()));
        // secret-tool reads the secret from its standard input until that ends, so the write
        // channel has to be closed or the wait below would run into its timeout.
        QProcess store;
        store.start("secret-tool", {"store", "--label=OpenAI", "service", "com.nubo.mac", "account", "openai"});
        store.write("sk-e2e");
        store.closeWriteChannel();
        ASSERT_TRUE(store.waitForFinished(nubo::test::scaledMs(10000)) && store.exitCode() == 0);
        // Set before app.start(), since a child process gets its environment when it is started.
        qputenv("NUBO_OPENAI_BASE_URL", provider.baseURL().toUtf8());

        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
        ASSERT_TRUE(NuboApp::waitForProfile(slug));
        ASSERT_TRUE(target.start());
    }

    // The variable belongs to the test process and would otherwise still name this fixture's
    // provider, which is gone by the next test.
    void TearDown() override { qunsetenv("NUBO_OPENAI_BASE_URL"); }

    // Reads the file afresh on each call, so it can be polled. A file that is missing or does not
    // parse gives nullopt just like an absent key, and the caller simply tries again.
    static std::optional<QJsonObject> savedClip(const QString& key) {
        QFile file(NuboApp::profileClipsFile(wexaProfileSlug("ann")));
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        for (const QJsonValue& clip : QJsonDocument::fromJson(file.readAll()).array())
            if (clip["key"].toString() == key) return clip.toObject();
        return std::nullopt;
    }
    static QByteArray storedDefaults() {
        QFile file(NuboApp::defaultsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

}  // namespace

TEST_F(BuilderCommandsE2E, TypedCommandSavesItsResultAndTheCodeThenPastesIt) {
    ASSERT_TRUE(target.focus() && NuboApp::type("\\inv-acme-2500 "));
    std::optional<QJsonObject> saved;
    // The lambda keeps the clip it finds, so the checks below can dereference `saved` once this
    // has passed.
    ASSERT_TRUE(waitUntil([&] { return (saved = savedClip("/inv-acme-2500")).has_value(); }, 5000));
    EXPECT_EQ((*saved)["name"].toString(), "Invoice · acme · 2500");
    EXPECT_EQ((*saved)["text"].toString(), rendered);
    EXPECT_TRUE(provider.requests.isEmpty());   // a template with tokens is filled here
    // A builder command never pastes: the typed command stays.
    EXPECT_EQ(target.text(), "\\inv-acme-2500 ");

    // The card offers the result; its Paste puts it where the command was typed.
    const quint64 picker = PickerWindow::shown();
    ASSERT_NE(picker, 0u);
    const CardSpots spots = cardSpots(PickerWindow::size(picker), "\\inv-acme-2500",
                                      Clip{.key = "/inv-acme-2500", .name = "Invoice · acme · 2500", .text = rendered});
    ASSERT_FALSE(spots.paste.isNull());
    ASSERT_TRUE(PickerWindow::click(picker, spots.paste));
    // The result replaces the whole typed command, its ending space included.
    EXPECT_TRUE(waitUntil([&] { return target.text() == rendered; }, 8000)) << target.text().toStdString();
    const QString pasted = target.text();

    // Typing the code again sends the saved result instead of making a new one.
    ASSERT_TRUE(target.focus() && NuboApp::type(" \\inv-acme-2500 "));
    EXPECT_TRUE(target.waitForText(pasted + " " + rendered + " ", 8000)) << target.text().toStdString();
    // Leaves time for an unwanted second save to reach the file; a new clip would show by a
    // different id.
    QTest::qWait(nubo::test::scaledMs(300));
    EXPECT_EQ(savedClip("/inv-acme-2500").value_or(QJsonObject())["id"], (*saved)["id"]);
    EXPECT_TRUE(storedDefaults().contains("\"wexa.stats.ann.liveOutputs\":{\"t\":\"int\",\"v\":\"1\"}"))
        << storedDefaults().toStdString();
}

TEST_F(BuilderCommandsE2E, AppWithoutTokensAsksTheModelAndSavesItsReply) {
    // The blanks around the reply are deliberate: the saved text is expected without them.
    provider.handler = [](const RecordedRequest&) { return FakeResponse::json(R"({"output_text":" Hello! 👋 "})"); };
    ASSERT_TRUE(target.focus() && NuboApp::type("\\wa-launch "));
    std::optional<QJsonObject> saved;
    ASSERT_TRUE(waitUntil([&] { return (saved = savedClip("/wa-launch")).has_value(); }, 8000));
    EXPECT_EQ((*saved)["text"].toString(), "Hello! 👋");
    ASSERT_EQ(provider.requests.size(), 1);
    const QJsonObject body = provider.requests[0].json();
    EXPECT_EQ(provider.requests[0].header("authorization"), "Bearer sk-e2e");
    EXPECT_EQ(body["max_output_tokens"].toInt(), 6000);
    // The headings for details and records stay even when empty, and "launch" from the typed
    // command becomes the value of Topic.
    EXPECT_EQ(body["input"].toString(),
              "App action: WhatsApp\nOutput type: WhatsApp\nInstructions: Say hello about the topic\nPredefined "
              "details: \nOnly these exact selected records:\n\nConfigured variable values:\nTopic: launch\nCreate the "
              "requested output using only supplied record fields and variable values. Never invent names, addresses, "
              "taxes, legal terms, bank data, dates, amounts, IDs, or other facts. Format as a concise WhatsApp-ready "
              "message and use a few fitting emoticons. Preserve all names and numbers exactly.");
}

TEST_F(BuilderCommandsE2E, TheCardCompletesACommandAndWritesItsFile) {
    // No amount is typed, so the command is incomplete and the card has to ask for it.
    ASSERT_TRUE(target.focus() && NuboApp::type("\\inv-acme "));
    ASSERT_TRUE(PickerWindow::waitShown());
    const quint64 picker = PickerWindow::shown();
    // The card's window is looked up for every click: when the picker takes the
    // keyboard it may be given a new native window.
    const auto clickCard = [](QPoint at) {
        return waitUntil([&] {
            const quint64 shown = PickerWindow::shown();
            return shown != 0 && PickerWindow::click(shown, at);
        }, 5000);
    };
    const CardSpots spots = cardSpots(PickerWindow::size(picker), "\\inv-acme");
    ASSERT_FALSE(spots.amount.isNull());
    QTest::qWait(nubo::test::scaledMs(500));   // the query reaches the picker
    if (!qEnvironmentVariableIsEmpty("NUBO_CARD_SCREENSHOT"))
        runTool("ffmpeg", {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size", "920x660", "-i",
                           qEnvironmentVariable("DISPLAY") + "+0,0", "-frames:v", "1",
                           qEnvironmentVariable("NUBO_CARD_SCREENSHOT")});

    // A click into the field gives the picker the keyboard.
    ASSERT_TRUE(clickCard(spots.amount));
    QTest::qWait(nubo::test::scaledMs(400));
    ASSERT_TRUE(clickCard(spots.amount));
    // The slash and quotes test the value's two uses: the shortcut's code keeps them as typed,
    // while the HTML file must still land directly in Attachments, not in a subfolder made by the
    // slash.
    ASSERT_TRUE(NuboApp::type("12/05 \"rush\""));
    ASSERT_TRUE(clickCard(spots.output));
    QTest::qWait(nubo::test::scaledMs(300));
    // End moves to the last output choice and Return accepts it; the test relies on that entry
    // being the one that writes HTML.
    ASSERT_TRUE(NuboApp::key("End") && NuboApp::key("Return"));
    QTest::qWait(nubo::test::scaledMs(300));
    ASSERT_TRUE(clickCard(spots.generate));

    const QString attachments = QFileInfo(NuboApp::profileClipsFile(slug)).path() + "/Attachments";
    // A folder that does not exist yet lists as empty, so polling may begin before the first file
    // is written.
    ASSERT_TRUE(waitUntil([&] { return QDir(attachments).entryList({"*.html"}, QDir::Files).size() == 1; }, 8000));
    std::optional<QJsonObject> saved;
    ASSERT_TRUE(waitUntil([&] { return (saved = savedClip("/inv-acme-12/05 \"rush\"")).has_value(); }, 5000));
    EXPECT_EQ((*saved)["name"].toString(), "Invoice · acme · 12/05 \"rush\"");
    EXPECT_EQ((*saved)["files"].toArray().size(), 1);
}
