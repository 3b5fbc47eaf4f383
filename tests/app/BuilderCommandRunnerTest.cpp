/*
 * Runs builder commands such as "\inv-acme-5" and checks what comes out: the status report, the
 * saved shortcut, the attachment files and the requests for text or images. The fixture sets up
 * one app, "Invoice", and gives the runner services that answer from its own fields, so a test
 * steers a run by changing those fields first. Most tests post the trigger as a notification and
 * read the report from the finishing one. The last test uses the desktop services instead, against
 * a local HTTP server.
 */
#include "app/BuilderCommandRunner.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "ai/ProviderEndpoints.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "core/NotificationCenter.h"
#include "core/support/FileSizeLimit.h"
#include "support/FakeHttpServer.h"
#include "support/TestTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
namespace keys = nubo::builderStore;

namespace {

struct Report {
    QString status;
    QString key;
};

// What one text request carried, kept so that a test can compare it after the run.
struct TextRequest {
    QString prompt;
    int maxTokens = 0;
    QString model;
    QString key;
};

class BuilderCommandRunnerTest : public ::testing::Test {
protected:
    // The app takes one record of Customers and one Amount. In "\inv-acme-2500", "inv" picks the
    // app, "acme" the record by its alias, and 2500 is the Amount, from which Total becomes
    // 5000.00.
    void SetUp() override {
        defaults.setString(keys::appsJSON, "[\"Invoice\"]");
        set(keys::prefix, "inv");
        set(keys::collections, "Customers");
        set(keys::variables, "Amount");
        set(keys::format, "Text");
        set(keys::prompt, "Bill {{collection1}} for {{Amount}}, due {{date}}.");
        set(keys::calculations, "Total = Amount * 2");
        // The value names are out of order and two differ only by case. The rendered record lists
        // them as A, a, b.
        db.setCollectionRecords({CollectionRecord{.collection = "Customers",
                                                  .name = "Acme Ltd",
                                                  .alias = "acme",
                                                  .values = {{"b", "2"}, {"A", "1"}, {"a", "3"}}}});
        // Both observers have to be in place before a trigger is posted: the runner's to hear the
        // command, the fixture's to collect the report.
        runner.observeNotifications();
        NotificationCenter::shared().observe(notifications::wexaBuilderGenerationFinished, &runner,
                                             [this](const Notification& n) {
                                                 reports.append({n.stringValue("status"), n.stringValue("key")});
                                             });
    }

    // Settings are stored per app, so the field name is combined with the app's name to get the
    // key.
    void set(const char* field, const QString& value, const QString& app = "Invoice") {
        defaults.setString(keys::perApp(field, app), value);
    }

    // Runs one command through the notification and waits for its one report.
    Report run(const QString& trigger) {
        // Waiting ends at the first new report. The events processed afterwards give a second one
        // the chance to arrive, so the count also catches a command that reports twice. If none
        // came, value() returns an empty Report instead of reading past the end.
        const qsizetype before = reports.size();
        NotificationCenter::shared().post(notifications::wexaBuilderGenerateShortcut, {{"trigger", trigger}});
        nubo::test::waitFor([&] { return reports.size() != before; }, 2000);
        QCoreApplication::processEvents();
        EXPECT_EQ(reports.size(), before + 1) << "exactly one report per run: " << trigger.toStdString();
        return reports.value(before);
    }

    // The lambdas read the fixture's fields when they are called, not when the runner is built. A
    // test can therefore change the key, the profiles or a reply between runs without a new
    // runner.
    BuilderCommandRunner::Services services() {
        return {.loadProfiles = [this] { return profiles; },
                .loadKey = [this](const QString&, QObject*, std::function<void(KeyStore::Lookup)> done) {
                    using Status = SecretStore::Status;
                    // A locked keyring is an error even though `apiKey` is filled, while an empty
                    // key means none is stored. The runner words the two cases differently.
                    done({keyringLocked ? Status::Error : apiKey.isEmpty() ? Status::NotFound : Status::Ok,
                          keyringLocked ? QString() : apiKey});
                },
                .generateText = [this](const CollectionAIModelProfile& profile, const QString& key,
                                       const QString& prompt, int maxTokens, QObject*,
                                       BuilderCommandRunner::TextDone done) {
                    textRequests.append({prompt, maxTokens, profile.model, key});
                    done(textReply);
                },
                .generateImage = [this](const ImageRequest& request, QObject*, BuilderCommandRunner::ImageDone done) {
                    imageRequests.append(request);
                    done(imageReply);
                },
                .recordMetric = [this](const QString& counter, qint64 amount) { metrics[counter] += amount; },
                .liveTokens = [](const QString& token) {
                    // A fixed date keeps the expected texts the same on every day; other tokens
                    // come back unchanged.
                    return token == u"{{date}}" ? QStringLiteral("December 5, 2026") : token;
                }};
    }

    // Hidden files are left out here, and a folder that does not exist yet gives an empty list.
    QStringList attachments() const {
        return QDir(db.dir() + "/Attachments").entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir folder;
    Defaults defaults{QString()};
    DB db{defaults, folder.path()};
    QList<CollectionAIModelProfile> profiles;
    QString apiKey = "sk-test";
    bool keyringLocked = false;   // its unlock prompt was cancelled
    // The blanks around the reply are there on purpose: the saved shortcut must hold "The reply"
    // alone.
    Result<QString> textReply = QString(" The reply \n");
    Result<QByteArray> imageReply = QByteArray("PNGDATA");
    QList<TextRequest> textRequests;
    QList<ImageRequest> imageRequests;
    QMap<QString, qint64> metrics;
    QList<Report> reports;
    // Declared last because it is built from `db`, `defaults` and services that use the other
    // fields. Members are destroyed in reverse order, so the runner goes before what it refers to.
    BuilderCommandRunner runner{db, defaults, services()};
};

TEST_F(BuilderCommandRunnerTest, EveryStopReportsItsStatusAndSavesNothing) {
    // Two shortcuts named "Twin" make the alias "twin" ambiguous. Their groups differ only by
    // case, so both must count as Customers.
    db.setClips(db.clips() + QList<Clip>{Clip{.key = "/beta", .name = "Beta", .group = "Customers"},
                                        Clip{.key = "/x1", .name = "Twin", .group = "Customers"},
                                        Clip{.key = "/x2", .name = "Twin", .group = "customers"}});
    // Here "dup" is the name of one record and the alias of another, which is enough for two
    // matches.
    db.setCollectionRecords(db.collectionRecords() +
                            QList<CollectionRecord>{{.collection = "Customers", .name = "dup", .alias = "d1"},
                                                    {.collection = "Customers", .name = "other", .alias = "dup"}});
    const qsizetype clipCount = db.clips().size();
    // A trigger with missing values, or one that fits no app, is reported just as it was typed.
    // Once the values are read, the key loses its backslash and its output suffix:
    // "\inv-acme-5-img" becomes "inv-acme-5".
    const struct {
        QString trigger;
        QString status;
        QString key;
        std::function<void()> setUp = {};
    } cases[] = {
        {"\\nothing-1", "Complete the missing values in the shortcut popup.", "\\nothing-1"},
        {"\\inv-acme", "Complete the missing values in the shortcut popup.", "\\inv-acme"},
        {"\\inv-\" \"-5", "Complete the missing values in the shortcut popup.", "\\inv-\" \"-5"},
        {"\\inv-dup-5", "The alias ‘dup’ matches multiple records in Customers. Rename an alias so each record is "
                        "unique, then try again.", "inv-dup-5"},
        {"\\inv-twin-5", "‘twin’ is ambiguous in Customers. Choose a unique record alias.", "inv-twin-5"},
        {"\\inv-ghost-5", "No record with alias ‘ghost’ was found in Customers. Add or select the exact record, then "
                          "try again.", "inv-ghost-5"},
        {"\\inv-acme-5-img", "Add an API key in API configuration to create an image.", "inv-acme-5",
         [this] { apiKey.clear(); }},
        {"\\inv-acme-5-img", "Could not read the API key from the system keyring.", "inv-acme-5",
         [this] { keyringLocked = true; }},
        {"\\inv-acme-5-img", "Choose an OpenAI or Google Gemini image model in API configuration.", "inv-acme-5",
         [this] {
             // An image is asked for while the selected profile belongs to a provider that is
             // neither OpenAI nor Google Gemini, so the run stops although a key is there.
             defaults.setString(keys::selectedAIModelProfile, "claude");
             profiles = {{.id = "claude", .provider = "Anthropic", .model = "c"}};
         }},
        {"\\inv-acme-5", "Add an API key for the selected model in API configuration.", "inv-acme-5",
         [this] {
             // A prompt without tokens is sent to the text model and needs a key. The default
             // prompt of these cases has tokens and would be filled in without any request.
             apiKey.clear();
             set(keys::prompt, "No tokens here");
         }},
        {"\\inv-acme-5", "Could not read the API key from the system keyring.", "inv-acme-5",
         [this] {
             keyringLocked = true;
             set(keys::prompt, "No tokens here");
         }},
        {"\\inv-acme-5", "Generation failed: OpenAI error: quota", "inv-acme-5",
         [this] {
             set(keys::prompt, "No tokens here");
             textReply = Failure{"WexaAI", 1, "OpenAI error: quota"};
         }},
        {"\\inv-acme-5", "No output was generated.", "inv-acme-5", [this] { set(keys::prompt, "{{details}} \n"); }},
    };
    // Each case starts from the same working state, then applies its own change. Without the
    // reset, a keyring locked by one case would decide the status of the ones after it.
    for (const auto& c : cases) {
        apiKey = "sk-test";
        keyringLocked = false;
        profiles.clear();
        textReply = QString("reply");
        set(keys::prompt, "Bill {{collection1}} for {{Amount}}.");
        if (c.setUp) c.setUp();
        const Report report = run(c.trigger);
        EXPECT_EQ(report.status, c.status) << c.trigger.toStdString();
        EXPECT_EQ(report.key, c.key) << c.trigger.toStdString();
    }
    // Checked once for the whole table: no case may have added a shortcut or counted a metric.
    EXPECT_EQ(db.clips().size(), clipCount);
    EXPECT_TRUE(metrics.isEmpty());
}

TEST_F(BuilderCommandRunnerTest, AResultArrivingAfterSignOutIsNotSaved) {
    set(keys::prompt, "No tokens");
    // Holds the runner's callback, so the test decides when the model's answer arrives.
    BuilderCommandRunner::TextDone pending;
    // A second runner with the fixture's services, except that its text request stays unanswered.
    BuilderCommandRunner slow(db, defaults, [&] {
        auto with = services();
        with.generateText = [&](const CollectionAIModelProfile&, const QString&, const QString&, int, QObject*,
                                BuilderCommandRunner::TextDone done) { pending = std::move(done); };
        return with;
    }());
    // Called directly because this runner does not observe notifications; a posted trigger would
    // reach the fixture's runner instead. Its report is still collected, since the fixture listens
    // for every finishing notification.
    slow.generateBuilderShortcut("\\inv-acme-5");
    ASSERT_TRUE(pending);
    // The profile goes away while the request is open. The late answer must then end in the
    // profile-changed status and leave the shortcuts empty.
    db.unloadProfile();
    pending(QString("made for the previous account"));
    QCoreApplication::processEvents();
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last().status, BuilderCommandRunner::profileChangedStatus);
    EXPECT_TRUE(db.clips().isEmpty());
}

TEST_F(BuilderCommandRunnerTest, TemplateResultIsSavedInFrontAndReplacesTheOlderOne) {
    // The older shortcut's key differs only by case, so replacing it depends on a comparison that
    // ignores case.
    db.setClips(db.clips() + QList<Clip>{Clip{.key = "/INV-ACME-2500", .name = "Old", .text = "old"}});
    const Report report = run("\\inv-acme-2500");
    EXPECT_EQ(report.status, "Ready · review the formatted message, then send it.");
    EXPECT_EQ(report.key, "inv-acme-2500");
    ASSERT_FALSE(db.clips().isEmpty());
    const Clip& saved = db.clips().first();
    EXPECT_EQ(saved.key, "/inv-acme-2500");
    EXPECT_EQ(saved.name, "Invoice · acme · 2500");
    // The collection token becomes the record's name followed by its values, one per line; the
    // amount and the fixed date fill the other two.
    EXPECT_EQ(saved.text, "Bill Acme Ltd\nA: 1\na: 3\nb: 2 for 2500, due December 5, 2026.");
    EXPECT_EQ(saved.group, "Invoice");
    // With no output collections set, the shortcut goes into a group named after the app and has
    // no list of further groups.
    EXPECT_FALSE(saved.groups.has_value());
    EXPECT_EQ(saved.directMediaPaste, false);
    EXPECT_TRUE(saved.files.isEmpty());
    EXPECT_EQ(std::count_if(db.clips().begin(), db.clips().end(),
                            [](const Clip& c) { return c.key.compare("/inv-acme-2500", Qt::CaseInsensitive) == 0; }),
              1);
    EXPECT_TRUE(db.collections().contains("Invoice"));
    EXPECT_EQ(metrics.value("liveOutputs"), 1);
    EXPECT_TRUE(textRequests.isEmpty());   // no formatting asked for a text output
}

TEST_F(BuilderCommandRunnerTest, TextRequestsCarryTheExactPromptAndLimits) {
    set(keys::prompt, "Write a friendly invoice note");
    set(keys::details, "Pay within 7 days");
    run("\\inv-acme-2500");
    ASSERT_EQ(textRequests.size(), 1);
    EXPECT_EQ(textRequests[0].maxTokens, 6000);
    EXPECT_EQ(textRequests[0].model, "gpt-4.1-mini");   // the starter profile
    // The whole prompt is compared, so a change to its wording or order has to be made here too.
    // Total is 2500 * 2 and appears twice: after the records and again after the variable values.
    EXPECT_EQ(textRequests[0].prompt,
              "App action: Invoice\nOutput type: Text\nInstructions: Write a friendly invoice note\nPredefined details: "
              "Pay within 7 days\nOnly these exact selected records:\nCustomers record · acme:\nAcme Ltd\nA: 1\na: 3\n"
              "b: 2\n\nCalculated values:\nTotal: 5000.00\nConfigured variable values:\nCustomers: acme\nAmount: 2500\n"
              "Calculated values:\nTotal: 5000.00\nCreate the requested output using only supplied record fields and "
              "variable values. Never invent names, addresses, taxes, legal terms, bank data, dates, amounts, IDs, or "
              "other facts. Return only the finished content.");
    EXPECT_EQ(db.clips().first().text, "The reply");

    // A template with tokens is rendered, then reformatted for WhatsApp with the smaller limit.
    set(keys::prompt, "Hi {{collection1}}");
    // The "-wa" suffix asks for WhatsApp formatting, which is why this prompt leads to a request
    // although it has tokens.
    run("\\inv-acme-2500-wa");
    ASSERT_EQ(textRequests.size(), 2);
    EXPECT_EQ(textRequests[1].maxTokens, 3000);
    EXPECT_EQ(textRequests[1].prompt,
              "Format this supplied content as a WhatsApp-ready message with a few appropriate emoticons. Preserve "
              "every fact, name, date, amount, and link exactly. Do not add details. Return only the formatted "
              "result.\n\nHi Acme Ltd\nA: 1\na: 3\nb: 2");
}

TEST_F(BuilderCommandRunnerTest, FileOutputsGoToAttachmentsUnderASafeName) {
    set(keys::outputCollections, "Sent bills, archive, ");
    db.setCollections(db.collections() + QStringList{"Archive"});
    const qsizetype collections = db.collections().size();
    // The quoted value may hold a slash, a space and escaped quotes. Unquoted it reads 12/05
    // "rush", and the suffix after it selects an HTML file.
    const Report report = run("\\inv-acme-\"12/05 \\\"rush\\\"\"-html");
    EXPECT_EQ(report.status, "Ready · attach the generated file, then send it from your app.");
    const QStringList files = attachments();
    ASSERT_EQ(files.size(), 1);
    // The slash would split the path, so it becomes a dash in the file name, while the shortcut's
    // key and name keep it. Six hex digits set one run's file apart from the next.
    EXPECT_TRUE(QRegularExpression("^inv-acme-12-05 \"rush\"-[0-9A-F]{6}\\.html$").match(files[0]).hasMatch())
        << files[0].toStdString();
    const Clip& saved = db.clips().first();
    EXPECT_EQ(saved.key, "/inv-acme-12/05 \"rush\"");
    EXPECT_EQ(saved.name, "Invoice · acme · 12/05 \"rush\"");
    EXPECT_EQ(saved.text, "");
    EXPECT_EQ(saved.files, QStringList{db.dir() + "/Attachments/" + files[0]});
    EXPECT_EQ(saved.directMediaPaste, true);
    EXPECT_EQ(saved.group, "Sent bills");
    // The empty entry after the last comma is dropped, and the first entry is also the main group.
    EXPECT_EQ(saved.groups, (QStringList{"Sent bills", "archive"}));
    EXPECT_EQ(db.collections().size(), collections + 1);   // "archive" is there already as "Archive"

    // Running it again adds a second file and keeps one shortcut.
    run("\\inv-acme-\"12/05 \\\"rush\\\"\"-html");
    // The earlier file stays on disk, but the replaced shortcut refers only to the new one.
    EXPECT_EQ(attachments().size(), 2);
    EXPECT_EQ(db.clips().first().files.size(), 1);
    EXPECT_EQ(std::count_if(db.clips().begin(), db.clips().end(),
                            [](const Clip& c) { return c.key.startsWith("/inv-acme-12"); }),
              1);

    // Leading dots go, and the control character and the slash each turn into a dash, giving
    // "hidden--x" before the dash that precedes the digits. A name with nothing left falls back to
    // "output".
    EXPECT_EQ(BuilderCommandRunner::outputFileName("..hidden\x01/x", ".pdf").left(10), "hidden--x-");
    EXPECT_EQ(BuilderCommandRunner::outputFileName("../../evil", ".pdf").left(5), "evil-");
    EXPECT_EQ(BuilderCommandRunner::outputFileName("/", ".pdf").left(7), "output-");
    // 300 euro signs take 900 bytes in UTF-8. The name part is cut to at most 100 bytes, and the
    // dash, six digits and ".pdf" add 11.
    EXPECT_LE(BuilderCommandRunner::outputFileName(QString(300, QChar(0x20AC)), ".pdf").toUtf8().size(), 100 + 11);
}

// A generated file is small enough to have sat in a buffer whose failed flush
// went unreported: a shortcut was saved with an empty attachment.
TEST_F(BuilderCommandRunnerTest, AFileTheDiskCannotHoldIsReportedAndSavesNoShortcut) {
    // The folder is made beforehand so that writing the file is what fails, not creating its
    // folder.
    QDir().mkpath(db.dir() + "/Attachments");
    const qsizetype before = db.clips().size();
    Report report;
    {
        // The inner block keeps the limit to this one run, so the checks and later file work are
        // outside it.
        nubo::test::FileSizeLimit full(0);
        report = run("\\inv-acme-5-html");
    }
    EXPECT_EQ(report.status, "Generation failed: " + qt_error_string(EFBIG));
    EXPECT_EQ(db.clips().size(), before);
    // Hidden files are listed as well, so a leftover temporary file would fail the check.
    EXPECT_TRUE(QDir(db.dir() + "/Attachments").entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A folder that cannot be made is named with the system's reason.
    ASSERT_TRUE(QDir(db.dir() + "/Attachments").removeRecursively());
    // A plain file in the folder's place makes creating the folder fail with EEXIST.
    QFile blocker(db.dir() + "/Attachments");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(run("\\inv-acme-5-html").status,
              "Generation failed: " + blocker.fileName() + ": " + qt_error_string(EEXIST) + ".");
    EXPECT_EQ(db.clips().size(), before);
}

// The shortcut's own write failing on a full disk still said "Ready".
TEST_F(BuilderCommandRunnerTest, AShortcutTheDiskCannotHoldIsNotReady) {
    Report report;
    {
        nubo::test::FileSizeLimit full(0);
        // A text output writes no attachment, so the failure can only come from storing the
        // shortcut. The report still names its key.
        report = run("\\inv-acme-2500");
    }
    EXPECT_EQ(report.status, DB::saveFailedMessage(qt_error_string(EFBIG)));
    EXPECT_EQ(report.key, "inv-acme-2500");
}

TEST_F(BuilderCommandRunnerTest, ImagesTakeTheAppsModelAndAtMostThreeReferences) {
    QStringList paths;
    for (const char* name : {"a.png", "b.JPG", "c.webp", "d.jpeg", "e.pdf"}) {
        paths << folder.filePath(name);
        QFile file(paths.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Of these six paths, four are existing images, one is a PDF and one does not exist. Only the
    // images may be used, and at most three of them.
    paths << folder.filePath("missing.png");
    auto records = db.collectionRecords();
    records[0].files = paths;
    db.setCollectionRecords(records);
    set(keys::imageModel, "");
    set(keys::defaultMediaAspectRatio, "16:9");
    run("\\inv-acme-5-img");
    ASSERT_EQ(imageRequests.size(), 1);
    const ImageRequest& request = imageRequests[0];
    EXPECT_EQ(request.modelID, "");   // a stored empty text is passed on
    EXPECT_EQ(request.aspectRatio, "16:9");
    EXPECT_EQ(request.resolution, "2K");
    EXPECT_EQ(request.referencePaths.size(), 3);
    // Which three are taken is left open; they only have to be among the four images.
    for (const QString& path : request.referencePaths) EXPECT_TRUE(paths.mid(0, 4).contains(path));
    // Total is 5 * 2, shown as 10.00, and the calculated values stand twice at the end of the
    // prompt.
    EXPECT_TRUE(request.prompt.endsWith("\nVariables:\nCustomers: acme\nAmount: 5\nCalculated values:\nTotal: "
                                        "10.00\nCalculated values:\nTotal: 10.00"));
    const QStringList files = attachments();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(".png"));
}

}  // namespace

// The real clients on the wire: a template formatted for an email asks the
// selected model once, with the smaller limit, and the reply is the result.
TEST(BuilderCommandRunnerWireTest, FormattingRequestGoesOutWithItsPromptAndLimit) {
    test::FakeHttpServer provider;
    // The address has to be set before the first read. If another test has already caused that
    // read, the old address stays in use and the test is skipped.
    qputenv("NUBO_OPENAI_BASE_URL", provider.baseURL().toUtf8());
    if (ProviderEndpoints::openAIBase() != provider.baseURL()) GTEST_SKIP() << "the provider base was read before";
    provider.handler = [](const test::RecordedRequest&) {
        return test::FakeResponse::json(R"({"output_text":"Subject: Invoice\n\nHello"})");
    };
    MemorySecretStore keyring;
    keyring.items.insert("openai", "sk-wire");
    // The key store is given a pointer to a local object, so the backend is reset below before the
    // keyring goes out of scope.
    KeyStore::setBackend(&keyring);

    QTemporaryDir folder;
    Defaults defaults{QString()};
    defaults.setString(keys::appsJSON, "[\"Invoice\"]");
    defaults.setString(keys::perApp(keys::prefix, "Invoice"), "inv");
    defaults.setString(keys::perApp(keys::variables, "Invoice"), "Amount");
    // The token is written in lower case while the variable is "Amount"; it is still filled,
    // giving "Total 2500".
    defaults.setString(keys::perApp(keys::prompt, "Invoice"), "Total {{amount}}");
    DB db(defaults, folder.path());
    BuilderCommandRunner runner(db, defaults, BuilderCommandRunner::desktopServices({}));
    runner.generateBuilderShortcut("\\inv-2500-email");
    // The request goes over a real socket, so the saved shortcut is what marks the end of the run.
    // The "-email" suffix is not part of its key.
    EXPECT_TRUE(nubo::test::waitFor([&] { return !db.clips().isEmpty() && db.clips().first().key == "/inv-2500"; }, 10000));
    KeyStore::setBackend(nullptr);

    ASSERT_EQ(provider.requests.size(), 1);
    EXPECT_EQ(provider.requests[0].header("authorization"), "Bearer sk-wire");
    const QJsonObject body = provider.requests[0].json();
    EXPECT_EQ(body["max_output_tokens"].toInt(), 3000);
    EXPECT_EQ(body["input"].toString(),
              "Format this supplied content as a professional email with a subject and clear paragraphs. Preserve "
              "every fact, name, date, amount, and link exactly. Do not add details. Return only the formatted "
              "result.\n\nTotal 2500");
    EXPECT_EQ(db.clips().first().text, "Subject: Invoice\n\nHello");
}
