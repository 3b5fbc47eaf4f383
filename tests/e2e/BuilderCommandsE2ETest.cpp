// Builder commands typed in another application with the real binary: the
// app's settings seeded as the builder stores them, a record in the profile,
// a key in the keyring and the language model at a local fake.
#include "builder/commands/BuilderStoreKeys.h"
#include "core/CollectionRecord.h"
#include "core/Defaults.h"
#include "core/ProfileActivation.h"
#include "support/DesktopTarget.h"
#include "support/FakeHttpServer.h"
#include "support/NuboApp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;
namespace keys = nubo::builderStore;

namespace {

// A record fills its token with its name and its field lines.
const QString rendered = QStringLiteral("Invoice for Acme Ltd\nCity: Paris: 2500 (with fee 2550.00)");

struct BuilderCommandsE2E : ::testing::Test {
    NuboApp app;
    DesktopTarget target{QStringLiteral("Builder target")};
    FakeHttpServer provider;
    QString slug = wexaProfileSlug("ann");

    void SetUp() override {
        {
            Defaults stored(NuboApp::defaultsFile());
            stored.setString(keys::appsJSON, "[\"Invoice\",\"WhatsApp\"]");
            auto set = [&](const char* field, const QString& app, const QString& value) {
                stored.setString(keys::perApp(field, app), value);
            };
            set(keys::prefix, "Invoice", "inv");
            set(keys::collections, "Invoice", "Customers");
            set(keys::variables, "Invoice", "Amount");
            set(keys::format, "Invoice", "Text");
            set(keys::calculations, "Invoice", "Fee = Amount * 1.02");
            set(keys::prompt, "Invoice", "Invoice for {{collection1}}: {{amount}} (with fee {{fee}})");
            set(keys::prefix, "WhatsApp", "wa");
            set(keys::variables, "WhatsApp", "Topic");
            set(keys::format, "WhatsApp", "WhatsApp");
            set(keys::prompt, "WhatsApp", "Say hello about the topic");
            ASSERT_TRUE(stored.flush());
        }
        const QJsonArray records{toJson(CollectionRecord{
            .collection = "Customers", .name = "Acme Ltd", .alias = "acme", .values = {{"City", "Paris"}}})};
        ASSERT_TRUE(NuboApp::seedShortcuts("ann", {}));
        ASSERT_TRUE(AtomicFile::write(QFileInfo(NuboApp::profileClipsFile(slug)).path() + "/collection-records.json",
                                      QJsonDocument(records).toJson()));
        QProcess store;
        store.start("secret-tool", {"store", "--label=OpenAI", "service", "com.nubo.mac", "account", "openai"});
        store.write("sk-e2e");
        store.closeWriteChannel();
        ASSERT_TRUE(store.waitForFinished(10000) && store.exitCode() == 0);
        qputenv("NUBO_OPENAI_BASE_URL", provider.baseURL().toUtf8());

        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
        ASSERT_TRUE(NuboApp::waitForProfile(slug));
        ASSERT_TRUE(target.start());
    }

    void TearDown() override { qunsetenv("NUBO_OPENAI_BASE_URL"); }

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
    ASSERT_TRUE(waitUntil([&] { return (saved = savedClip("/inv-acme-2500")).has_value(); }, 5000));
    EXPECT_EQ((*saved)["name"].toString(), "Invoice · acme · 2500");
    EXPECT_EQ((*saved)["text"].toString(), rendered);
    EXPECT_TRUE(provider.requests.isEmpty());   // a template with tokens is filled here
    // A builder command never pastes: the typed command stays.
    EXPECT_EQ(target.text(), "\\inv-acme-2500 ");

    // Typing the code again sends the saved result instead of making a new one.
    ASSERT_TRUE(target.focus() && NuboApp::type("\\inv-acme-2500 "));
    EXPECT_TRUE(target.waitForText("\\inv-acme-2500 " + rendered + " ", 8000)) << target.text().toStdString();
    QTest::qWait(300);
    EXPECT_EQ(savedClip("/inv-acme-2500").value_or(QJsonObject())["id"], (*saved)["id"]);
    EXPECT_TRUE(storedDefaults().contains("\"wexa.stats.ann.liveOutputs\":{\"t\":\"int\",\"v\":\"1\"}"))
        << storedDefaults().toStdString();
}

TEST_F(BuilderCommandsE2E, AppWithoutTokensAsksTheModelAndSavesItsReply) {
    provider.handler = [](const RecordedRequest&) { return FakeResponse::json(R"({"output_text":" Hello! 👋 "})"); };
    ASSERT_TRUE(target.focus() && NuboApp::type("\\wa-launch "));
    std::optional<QJsonObject> saved;
    ASSERT_TRUE(waitUntil([&] { return (saved = savedClip("/wa-launch")).has_value(); }, 8000));
    EXPECT_EQ((*saved)["text"].toString(), "Hello! 👋");
    ASSERT_EQ(provider.requests.size(), 1);
    const QJsonObject body = provider.requests[0].json();
    EXPECT_EQ(provider.requests[0].header("authorization"), "Bearer sk-e2e");
    EXPECT_EQ(body["max_output_tokens"].toInt(), 6000);
    EXPECT_EQ(body["input"].toString(),
              "App action: WhatsApp\nOutput type: WhatsApp\nInstructions: Say hello about the topic\nPredefined "
              "details: \nOnly these exact selected records:\n\nConfigured variable values:\nTopic: launch\nCreate the "
              "requested output using only supplied record fields and variable values. Never invent names, addresses, "
              "taxes, legal terms, bank data, dates, amounts, IDs, or other facts. Format as a concise WhatsApp-ready "
              "message and use a few fitting emoticons. Preserve all names and numbers exactly.");
}
