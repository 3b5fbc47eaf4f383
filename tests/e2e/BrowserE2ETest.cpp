// A website shortcut opens its page in the built-in browser of the real
// application, and the tab is there again after a restart.
#include "core/ProfileActivation.h"
#include "support/AccessibleTree.h"
#include "support/DesktopTarget.h"
#include "support/FakeHttpServer.h"
#include "support/NuboApp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// The stored workspace as the application last wrote it.
QJsonObject storedTabs() {
    QFile file(NuboApp::defaultsFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject entry = all.value("wexaBrowserTabs").toObject();
    return QJsonDocument::fromJson(QByteArray::fromBase64(entry.value("v").toString().toLatin1())).object();
}

}  // namespace

TEST(BrowserE2E, AWebsiteShortcutOpensItsPageInATabThatOutlivesARestart) {
    FakeHttpServer server;
    server.handler = [](const RecordedRequest&) {
        return FakeResponse(200, "<html><head><title>Team handbook</title></head><body><h1>Handbook</h1></body></html>",
                            "text/html");
    };
    const QString page = server.baseURL() + "/handbook";
    ASSERT_TRUE(NuboApp::seedShortcuts("ann", {Clip{.key = "/hb", .name = "Handbook", .webURL = page}}));
    {
        NuboApp app;
        DesktopTarget target{QStringLiteral("Typing target")};
        AccessibleTree tree;
        AccessibleTree::enableForChildren();
        ASSERT_TRUE(tree.connected());
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
        ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
        ASSERT_TRUE(target.start());
        ASSERT_TRUE(target.focus());
        ASSERT_TRUE(NuboApp::type("\\hb "));

        ASSERT_TRUE(waitUntil([&] {
            for (const auto& r : server.requests) if (r.target == "/handbook") return true;
            return false;
        }, 30000));
        // The code is gone from the other window, and the page's title reached the stored tab.
        ASSERT_TRUE(waitUntil([&] {
            const QJsonArray tabs = storedTabs().value("tabs").toArray();
            return tabs.size() == 2 && tabs[1].toObject().value("title").toString() == "Team handbook";
        }, 30000)) << QJsonDocument(storedTabs()).toJson().toStdString();
        const QJsonObject tab = storedTabs().value("tabs").toArray()[1].toObject();
        EXPECT_EQ(tab.value("url").toString(), page);
        EXPECT_EQ(storedTabs().value("selectedID").toString(), tab.value("id").toString());
        EXPECT_TRUE(target.waitForText("", 5000)) << target.text().toStdString();

        // Hiding every control leaves only the way back, which brings them again.
        const QString crop = QStringLiteral("Crop screen"), button = QStringLiteral("push button");
        ASSERT_TRUE(waitUntil([&] { return tree.findShown(crop, button).has_value(); }, 8000));
        EXPECT_FALSE(tree.findShown(QStringLiteral("Show browser controls"), button));
        ASSERT_TRUE(tree.click(QStringLiteral("Hide all browser controls")));
        EXPECT_TRUE(waitUntil([&] { return !tree.findShown(crop, button); }, 5000));
        ASSERT_TRUE(waitUntil([&] { return tree.findShown(QStringLiteral("Show browser controls"), button).has_value(); }, 5000));
        ASSERT_TRUE(tree.click(QStringLiteral("Show browser controls")));
        EXPECT_TRUE(waitUntil([&] { return tree.findShown(crop, button).has_value(); }, 5000));
    }

    NuboApp again;
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(waitUntil([] { return storedTabs().value("selectedID").toString() == "wexa-default-home"; }, 15000));
    const QJsonArray tabs = storedTabs().value("tabs").toArray();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs[0].toObject().value("title").toString(), "Home");
    EXPECT_EQ(tabs[1].toObject().value("url").toString(), page);
}
