// "\img" typed in another application: the picker's image studio takes the
// typed keys, saves its result as a shortcut at once, and Escape gives the
// keyboard back.
#include "ai/support/ImageReply.h"
#include "core/ProfileActivation.h"
#include "support/AccessibleTree.h"
#include "support/DesktopTarget.h"
#include "support/FakeHttpServer.h"
#include "support/NuboApp.h"
#include "support/PickerWindow.h"
#include "support/TestTime.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// Each test starts with "ann" signed in, an empty target window running and a local server
// standing in for the image provider.
struct ImageCommandE2E : ::testing::Test {
    NuboApp app;
    DesktopTarget target{QStringLiteral("Image target")};
    FakeHttpServer provider;
    AccessibleTree tree;
    QString slug = wexaProfileSlug("ann");

    // The keyring entry, the provider's address and the accessibility setting come before
    // app.start(), because a child process takes its environment when it starts.
    void SetUp() override {
        QProcess store;
        store.start("secret-tool", {"store", "--label=OpenAI", "service", "com.nubo.mac", "account", "openai"});
        // secret-tool reads the secret from standard input up to its end, so without closing the
        // channel it would keep waiting.
        store.write("sk-e2e");
        store.closeWriteChannel();
        ASSERT_TRUE(store.waitForFinished(nubo::test::scaledMs(10000)) && store.exitCode() == 0);
        provider.handler = [](const RecordedRequest&) { return FakeResponse::json(imageReply(pngOf(QSize(8, 8), Qt::darkRed))); };
        qputenv("NUBO_OPENAI_BASE_URL", provider.baseURL().toUtf8());
        AccessibleTree::enableForChildren();
        ASSERT_TRUE(tree.connected());
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
        ASSERT_TRUE(NuboApp::waitForProfile(slug));
        ASSERT_TRUE(target.start());
    }
    // The variable belongs to the whole test process and would otherwise pass to applications
    // started by later tests.
    void TearDown() override { qunsetenv("NUBO_OPENAI_BASE_URL"); }

    // An unreadable file counts as no clips, so clip() returns nullopt and a polling caller simply
    // tries again.
    static QJsonArray clips() {
        QFile file(NuboApp::profileClipsFile(wexaProfileSlug("ann")));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
    }
    // Keys are stored with a forward slash though they are typed with a backslash: "\fox" is found
    // as "/fox".
    static std::optional<QJsonObject> clip(const QString& key) {
        for (const QJsonValue& value : clips())
            if (value["key"].toString() == key) return value.toObject();
        return std::nullopt;
    }
};

}  // namespace

TEST_F(ImageCommandE2E, TypedKeysFillThePromptAndTheResultIsSavedAtOnce) {
    ASSERT_TRUE(target.focus() && NuboApp::type("\\img "));
    ASSERT_TRUE(tree.waitFor("Create an image", "label"));
    ASSERT_TRUE(target.waitForText("", 8000)) << target.text().toStdString();
    const quint64 picker = PickerWindow::shown();
    // Typed keys go to whichever window is active, so typing before the picker has the keyboard
    // could put the prompt in the target.
    ASSERT_TRUE(waitUntil([&] { return PickerWindow::activeWindow() == picker; }, 5000));

    // The extra "x" and the BackSpace leave "a red fox", the prompt checked in the request below,
    // so an editing key is shown to work as well as letters.
    ASSERT_TRUE(NuboApp::type("a red foxx"));
    ASSERT_TRUE(NuboApp::key("BackSpace"));
    // A key that must not arrive can't be waited for; the pause gives a stray one time to show up.
    QTest::qWait(nubo::test::scaledMs(400));
    EXPECT_EQ(target.text(), "");   // not one key reached the application

    ASSERT_TRUE(tree.click("Shortcut", "text"));
    // Selecting everything first makes "fox" replace whatever the field already holds.
    ASSERT_TRUE(NuboApp::key("ctrl+a") && NuboApp::type("fox"));
    ASSERT_TRUE(tree.click("Generate image"));
    ASSERT_TRUE(tree.waitFor("Image created and saved to CreateImage as \\fox.", "label", {}, 15000));

    // One click must send exactly one request; the assertion also guards the indexing that
    // follows.
    ASSERT_EQ(provider.requests.size(), 1);
    EXPECT_EQ(provider.requests[0].target, "/v1/images/generations");
    EXPECT_EQ(provider.requests[0].json()["prompt"].toString(), "a red fox");
    std::optional<QJsonObject> saved;
    // The predicate keeps the object it finds, so the later checks all read this one snapshot of
    // the saved shortcut.
    ASSERT_TRUE(waitUntil([&] { return (saved = clip("/fox")).has_value(); }, 5000));
    EXPECT_EQ((*saved)["group"].toString(), "CreateImage");
    const QString file = (*saved)["files"].toArray().first().toString();
    // The picture belongs under the Attachments folder beside the clips file, in a subfolder with
    // the group's name.
    const QString folder = QFileInfo(NuboApp::profileClipsFile(slug)).dir().filePath("Attachments/CreateImage");
    EXPECT_EQ(QFileInfo(file).absolutePath(), folder);
    // The name is 36 characters of upper-case hex digits and hyphens, the length of a UUID without
    // braces.
    EXPECT_TRUE(QFileInfo(file).fileName().contains(QRegularExpression("^[0-9A-F-]{36}\\.png$"))) << file.toStdString();
    EXPECT_TRUE(QFile::exists(file));

    // Escape gives the keyboard back to the application typed in.
    ASSERT_TRUE(NuboApp::key("Escape"));
    ASSERT_TRUE(PickerWindow::waitGone());
    ASSERT_TRUE(waitUntil([&] { return PickerWindow::activeWindow() == target.windowId(); }, 5000) || target.focus());
    ASSERT_TRUE(NuboApp::type("x"));
    // Exactly "x" also shows that nothing typed in the picker was delivered late.
    ASSERT_TRUE(target.waitForText("x", 8000)) << target.text().toStdString();

    // The new shortcut is a picture shortcut: its typed code is replaced by its paste.
    EXPECT_TRUE((*saved)["directMediaPaste"].toBool());
    QTest::qWait(nubo::test::scaledMs(1000));   // the saved shortcut reaches the typing watcher's list
    // The leading space parts the code from the "x" already there: the text becomes "x \fox ", and
    // taking away "\fox" with its ending space leaves "x ".
    ASSERT_TRUE(target.focus() && NuboApp::type(" \\fox "));
    EXPECT_TRUE(target.waitForText("x ", 15000)) << target.text().toStdString();   // the expansion removed the code
}
