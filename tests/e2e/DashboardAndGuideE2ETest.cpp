// The Dashboard and the User guide in the real application, read the way a
// screen reader reads them: the scorecard follows codes typed in another
// window, the guided tour runs to its end, and a quick action opens the builder.
#include "core/AtomicFile.h"
#include "core/CollectionRecord.h"
#include "core/DB.h"
#include "core/ProfileActivation.h"
#include "support/AccessibleTree.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// One customer record with the alias "acme" in Ann's profile.
bool seedRecord() {
    const CollectionRecord record{.collection = QStringLiteral("Customers"), .name = QStringLiteral("Acme Corp"),
                                  .alias = QStringLiteral("acme"), .values = {{"City", "Oslo"}}};
    const QString file = QFileInfo(NuboApp::profileClipsFile(wexaProfileSlug("ann"))).dir().filePath(DB::recordsFile);
    return QDir().mkpath(QFileInfo(file).path()) &&
           AtomicFile::write(file, QJsonDocument(QJsonArray{toJson(record)}).toJson(QJsonDocument::Compact));
}

struct GuideFixture : ::testing::Test {
    NuboApp app;
    AccessibleTree tree;

    void SetUp() override {
        ASSERT_TRUE(seedRecord());
        AccessibleTree::enableForChildren();
        ASSERT_TRUE(tree.connected());
        ASSERT_TRUE(app.start());
        // Tall enough for the whole sidebar list.
        ASSERT_TRUE(xdotool({"windowsize", QString::number(app.window()), "1400", "960"}));
        ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
        ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
        QTest::qWait(nubo::test::scaledMs(500));
        NuboApp::key("Escape");   // the keyboard sheet, if it greets the first sign-in
        ASSERT_TRUE(tree.waitFor(QStringLiteral("Your Nubo scorecard"), QStringLiteral("label")));
    }

    // Turns the mouse wheel over the page, as a person scrolls to what is below.
    void scrollPage() {
        const auto header = tree.find(QStringLiteral("Your Nubo scorecard"), QStringLiteral("label"));
        ASSERT_TRUE(header);
        const auto at = tree.centre(*header);
        ASSERT_TRUE(at);
        xdotool({"mousemove", QString::number(at->x()), QString::number(at->y())});
        for (int turn = 0; turn < 15; ++turn) xdotool({"click", "5"});
        QTest::qWait(nubo::test::scaledMs(300));
    }
};

}  // namespace

// A typed saved shortcut counts nothing; a typed record alias counts as a
// shortcut used, so three of them move the card to 3.
TEST_F(GuideFixture, TheUsedCardCountsCodesTypedElsewhereWithNoClick) {
    ASSERT_TRUE(tree.waitFor(QStringLiteral("Shortcuts used"), {}, QStringLiteral("0")));
    DesktopTarget target{QStringLiteral("Scorecard target")};
    ASSERT_TRUE(target.start());
    for (int typed = 1; typed <= 3; ++typed) {
        ASSERT_TRUE(target.focus() && NuboApp::type("\\acme ")) << typed;
        ASSERT_TRUE(waitUntil([&] { return target.text().count(QStringLiteral("Acme Corp")) == typed; }, 8000))
            << target.text().toStdString();
    }
    EXPECT_TRUE(tree.waitFor(QStringLiteral("Shortcuts used"), {}, QStringLiteral("3")));
}

TEST_F(GuideFixture, TheTourRunsToItsEndRecordsItAndStartsOverWhenOpenedAgain) {
    ASSERT_TRUE(tree.click(QStringLiteral("User guide")));
    ASSERT_TRUE(tree.waitFor(QStringLiteral("How to use Nubo"), QStringLiteral("label")));
    ASSERT_TRUE(tree.click(QStringLiteral("Take the guided tour")));
    ASSERT_TRUE(tree.waitFor(QStringLiteral("Step 1 of 8"), QStringLiteral("label")));
    for (int page = 2; page <= 8; ++page) {
        ASSERT_TRUE(tree.click(QStringLiteral("Next"))) << page;
        ASSERT_TRUE(tree.waitFor(QStringLiteral("Step %1 of 8").arg(page), QStringLiteral("label"))) << page;
    }
    EXPECT_FALSE(NuboApp::defaultsHold("\"wexaTourSeen\""));
    ASSERT_TRUE(tree.click(QStringLiteral("Get started")));
    EXPECT_TRUE(waitUntil([] { return NuboApp::defaultsHold("\"wexaTourSeen\":{\"t\":\"bool\",\"v\":true}"); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return !tree.find(QStringLiteral("Step 8 of 8")); }, 5000)) << "the sheet closed";

    ASSERT_TRUE(tree.click(QStringLiteral("Take the guided tour")));
    EXPECT_TRUE(tree.waitFor(QStringLiteral("Step 1 of 8"), QStringLiteral("label")));
}

TEST_F(GuideFixture, BuildACollectionOpensTheBuilderAndStoresItsTab) {
    scrollPage();
    ASSERT_TRUE(tree.click(QStringLiteral("Build a collection")));
    EXPECT_TRUE(tree.waitFor(QStringLiteral("AppBuilder"), QStringLiteral("label")));
    EXPECT_TRUE(waitUntil([] {
        return NuboApp::defaultsHold("\"wexaAIBuilderApp\":{\"t\":\"string\",\"v\":\"Collection Builder\"}") &&
               NuboApp::defaultsHold("\"wexaAppBuilderHasSeenHome\":{\"t\":\"bool\",\"v\":true}");
    }, 5000));
}
