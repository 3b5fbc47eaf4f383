// The AI collection builder with the real application: a fake provider on
// this computer answers the research request; the drafts are added to the
// profile, and a second run is published as a listing.
#include "builder/home/AIBuildersWorkspace.h"
#include "core/ProfileActivation.h"
#include "support/AccessibleTree.h"
#include "support/DesktopTarget.h"
#include "support/FakeHttpServer.h"
#include "support/NuboApp.h"
#include "support/TestTime.h"
#include "support/WindowTwin.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// The "AppBuilder" row of the sidebar, in the window's own coordinates at its
// minimum size.

QByteArray researchReply() {
    QJsonArray entries;
    for (const char* name : {"Input tax credit", "Reverse charge", "Place of supply"})
        entries.append(QJsonObject{{"name", name},
                                   {"phrase", QString(name) + " explained for small firms."},
                                   {"sources", QJsonArray{"https://example.org/gst"}}});
    const QString text = "```json\n" + QJsonDocument(QJsonObject{{"shortcuts", entries}}).toJson() + "```";
    return QJsonDocument(QJsonObject{{"output_text", text}}).toJson(QJsonDocument::Compact);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool keys(const QString& key, int times) {
    for (int i = 0; i < times; ++i)
        if (!NuboApp::key(key)) return false;
    return true;
}

class CollectionBuilderE2E : public ::testing::Test {
protected:
    void SetUp() override {
        provider.handler = [](const RecordedRequest&) { return FakeResponse::json(researchReply()); };
        qputenv("NUBO_OPENAI_BASE_URL", provider.baseURL().toUtf8());
        AccessibleTree::enableForChildren();
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(xdotool({"windowsize", QString::number(app.window()), "920", "660"}));
        ASSERT_TRUE(app.registerAccount("tara", "correct horse"));
        ASSERT_TRUE(NuboApp::waitForProfile(slug));
        QTest::qWait(nubo::test::scaledMs(500));
        NuboApp::key("Escape");   // the keyboard sheet, if it greets the first sign-in
        WindowTwin twin(QSize(920, 660));
        twin.open("AppBuilder");
        builderCard = twin.control<AIBuildersWorkspace>("Collection Builder");
        ASSERT_FALSE(builderCard.isNull()) << "no Collection Builder card on the landing";
    }

    bool click(QPoint at) {
        return xdotool({"mousemove", "--window", QString::number(app.window()), QString::number(at.x()),
                        QString::number(at.y()), "click", "1"});
    }

    // Opens the builder from the landing's card (its name field takes the keyboard), names the
    // collection, writes the prompt, types the key when given, and starts the run.
    void research(const QString& key) {
        ASSERT_TRUE(app.focusWindow());
        ASSERT_TRUE(waitUntil([&] { return tree.clickShown(QStringLiteral("AppBuilder")); }, 10000));
        QTest::qWait(nubo::test::scaledMs(1000));
        ASSERT_TRUE(click(builderCard));
        QTest::qWait(nubo::test::scaledMs(1000));
        const qsizetype before = provider.requests.size();
        ASSERT_TRUE(NuboApp::key("ctrl+a") && NuboApp::type("Tax Terms"));
        // Count, prefix, suffix, code rule, dictation, then the prompt.
        ASSERT_TRUE(keys("Tab", 6) && NuboApp::type("Research GST terms for small firms."));
        // Three idea chips, the model tile and the add tile, then the key field.
        ASSERT_TRUE(keys("Tab", 6));
        if (!key.isEmpty()) ASSERT_TRUE(NuboApp::key("ctrl+a") && NuboApp::type(key));
        ASSERT_TRUE(NuboApp::key("Tab") && NuboApp::key("space"));   // "Create collection · 20 shortcuts"
        ASSERT_TRUE(waitUntil([&] { return provider.requests.size() > before; }, 10000));
        QTest::qWait(nubo::test::scaledMs(1000));
    }

    QString profileFile(const QString& name) const {
        return QFileInfo(NuboApp::profileClipsFile(slug)).dir().filePath(name);
    }

    const QString slug = wexaProfileSlug("tara");
    QPoint builderCard;
    FakeHttpServer provider;
    AccessibleTree tree;
    NuboApp app;
};

TEST_F(CollectionBuilderE2E, DraftsAreAddedAndASecondRunIsPublished) {
    research("sk-e2e-builder");
    const RecordedRequest sent = provider.requests.last();
    EXPECT_EQ(sent.target, "/v1/responses");
    EXPECT_EQ(sent.header("Authorization"), "Bearer sk-e2e-builder");
    EXPECT_EQ(sent.json()["tools"].toArray()[0].toObject()["type"].toString(), "web_search");
    EXPECT_EQ(sent.json()["tool_choice"].toString(), "required");
    EXPECT_EQ(sent.json()["max_output_tokens"].toInt(), 18000);

    // The run disabled the create button, and the keyboard came back to it
    // when the run was over; back past publish and price is "Add to My Shortcuts".
    ASSERT_TRUE(keys("shift+Tab", 3) && NuboApp::key("space"));
    ASSERT_TRUE(waitUntil([&] { return readAll(NuboApp::profileClipsFile(slug)).contains("Tax Terms"); }, 8000));
    const QJsonArray clips = QJsonDocument::fromJson(readAll(NuboApp::profileClipsFile(slug))).array();
    int added = 0;
    for (const QJsonValue& clip : clips)
        if (clip.toObject()["group"].toString() == "Tax Terms") ++added;
    EXPECT_EQ(added, 3);

    QProcess lookup;
    lookup.start("secret-tool", {"lookup", "service", "com.nubo.mac", "account", "openai"});
    ASSERT_TRUE(lookup.waitForFinished(nubo::test::scaledMs(10000)));
    EXPECT_EQ(lookup.readAllStandardOutput().trimmed(), "sk-e2e-builder");

    // Second run with the stored key; the price is typed and the listing published.
    research(QString());
    ASSERT_TRUE(keys("shift+Tab", 2) && NuboApp::key("ctrl+a") && NuboApp::type("250"));
    ASSERT_TRUE(NuboApp::key("Tab") && NuboApp::key("space"));   // "Publish to Marketplace"
    QTest::qWait(nubo::test::scaledMs(800));
    ASSERT_TRUE(NuboApp::key("Return"));                         // "Publish" in the confirmation
    const QString listings = profileFile("marketplace-listings.json");
    ASSERT_TRUE(waitUntil([&] { return readAll(listings).contains("Tax Terms \\u00b7 AI collection") ||
                                       readAll(listings).contains("Tax Terms \u00B7 AI collection"); },
                          8000))
        << readAll(listings).toStdString();
    EXPECT_TRUE(readAll(listings).contains("250"));
}

}  // namespace
