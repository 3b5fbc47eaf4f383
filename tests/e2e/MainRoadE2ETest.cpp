// The product's main road with the real application binary, a real X server,
// window manager and keyring: sign in, then type codes into another window.
#include "core/ProfileActivation.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"
#include "support/PickerWindow.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

struct SignedInFixture : ::testing::Test {
    NuboApp app;
    DesktopTarget target{QStringLiteral("Expansion target")};

    void SetUp() override {
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
        ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
        ASSERT_TRUE(target.start());
    }

    // Types like a person into the target window and waits for its text.
    bool typeAndExpect(const QString& typed, const QString& expected) {
        return target.focus() && NuboApp::type(typed) && target.waitForText(expected, 8000);
    }
};

}  // namespace

TEST(SignInE2E, RegisteringSignsInAndARestartKeepsTheUserSignedIn) {
    {
        NuboApp app;
        ASSERT_TRUE(app.start());
        EXPECT_FALSE(NuboApp::signedInOnDisk());
        ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
        ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
        ASSERT_TRUE(waitUntil([] { return NuboApp::signedInOnDisk(); }, 5000));
    }
    // The password hash lives in the keyring, not in any file.
    QString found;
    ASSERT_TRUE(runTool("secret-tool", {"search", "service", "com.nubo.mac", "account", "wexa.local.user.ann"}, &found));
    EXPECT_TRUE(found.contains("wexa.local.user.ann")) << found.toStdString();

    NuboApp again;
    ASSERT_TRUE(again.start());
    EXPECT_TRUE(NuboApp::signedInOnDisk());
}

// A batch of large pictures: their contact sheet is made behind the window,
// then the batch goes in, texts and sheet, where its code was typed.
TEST(BatchE2E, ABatchOfPicturesPastesItsTextsWithOneContactSheet) {
    QTemporaryDir pictures;
    QStringList paths;
    for (const char* name : {"harbour.jpg", "dune.jpg"}) {
        QImage photo(3000, 2000, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        paths << pictures.filePath(name);
        ASSERT_TRUE(photo.save(paths.last(), "JPEG"));
    }
    ASSERT_TRUE(NuboApp::seedShortcuts(
        "ann", {Clip{.key = "/pair1", .name = "Pair one", .text = "one", .files = {paths[0]}},
                Clip{.key = "/pair2", .name = "Pair two", .text = "two", .files = {paths[1]}}}));
    NuboApp app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
    ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
    DesktopTarget target{QStringLiteral("Batch target")};
    ASSERT_TRUE(target.start());

    ASSERT_TRUE(target.focus() && NuboApp::type("\\pair! "));
    EXPECT_TRUE(waitUntil([&] {
        const QString text = target.text();
        return text.contains("one") && text.contains("two") && !text.contains("pair");
    }, 8000)) << target.text().toStdString();
    QString targets;
    EXPECT_TRUE(runTool("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, &targets) &&
                targets.contains("image/png"))
        << targets.toStdString();
    const QDir attachments(NuboApp::attachmentsFolder(wexaProfileSlug("ann")));
    EXPECT_EQ(attachments.entryList({"Nubo-Batch-*.png"}, QDir::Files).size(), 1)
        << attachments.entryList(QDir::Files).join(", ").toStdString();
}

TEST_F(SignedInFixture, TypedCodesExpandInAnotherApplication) {
    EXPECT_TRUE(typeAndExpect("\\ty ", thanksPhrase + " ")) << target.text().toStdString();
    EXPECT_TRUE(typeAndExpect("\\2+2 ", thanksPhrase + " 4 ")) << target.text().toStdString();
}

TEST_F(SignedInFixture, ReturnEndsACodeAndNeverReachesTheApplicationFirst) {
    ASSERT_TRUE(target.focus());
    ASSERT_TRUE(NuboApp::type("\\intro"));
    ASSERT_TRUE(NuboApp::key("Return"));
    ASSERT_TRUE(waitUntil([&] { return target.text().endsWith("\n") && target.text().size() > 8; }, 8000))
        << target.text().toStdString();
    EXPECT_FALSE(target.text().startsWith("\\intro")) << target.text().toStdString();
    EXPECT_EQ(target.text().count('\n'), 1) << target.text().toStdString();
}

TEST_F(SignedInFixture, TextThatIsNoCodeStaysExactlyAsTyped) {
    EXPECT_TRUE(typeAndExpect("and/or ", "and/or "));
    EXPECT_TRUE(typeAndExpect("\\nosuchcode ", "and/or \\nosuchcode "));
    // A Return after a code that matches nothing is given back to the application.
    ASSERT_TRUE(NuboApp::type("\\nothing"));
    ASSERT_TRUE(NuboApp::key("Return"));
    EXPECT_TRUE(target.waitForText("and/or \\nosuchcode \\nothing\n", 8000)) << target.text().toStdString();
}

TEST_F(SignedInFixture, StyledCodesOfferHtmlAndRtf) {
    ASSERT_TRUE(typeAndExpect("\\ty-b ", thanksPhrase + " "));
    QString targets;
    ASSERT_TRUE(runTool("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, &targets));
    EXPECT_TRUE(targets.contains("text/html")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("text/rtf")) << targets.toStdString();
}

TEST_F(SignedInFixture, ImageCommandGoesAndCodesExpandAfterEscape) {
    ASSERT_TRUE(target.focus() && NuboApp::type("\\img "));
    ASSERT_TRUE(PickerWindow::waitShown());
    EXPECT_TRUE(target.waitForText("", 8000)) << target.text().toStdString();
    ASSERT_TRUE(NuboApp::key("Escape"));
    ASSERT_TRUE(PickerWindow::waitGone());
    QTest::qWait(nubo::test::scaledMs(500));
    EXPECT_TRUE(typeAndExpect("\\ty ", thanksPhrase + " ")) << target.text().toStdString();
}

TEST_F(SignedInFixture, CodesTypedInNubosOwnWindowDriveNoTrigger) {
    // Looked up again: the workspace may have given the main window a new native
    // window. Whichever of our windows takes the keyboard (a sheet may be open), it is ours.
    const quint64 ours = findWindowByTitle("Nubo", 5000, /*onlyVisible=*/true);
    xdotool({"windowactivate", "--sync", QString::number(ours)});
    ASSERT_TRUE(waitUntil([&] {
        const quint64 active = PickerWindow::activeWindow();
        return active != 0 && active != target.windowId();
    }, 5000));
    ASSERT_TRUE(NuboApp::type("\\ty "));
    // Nothing opens over our own window and nothing reaches the clipboard.
    EXPECT_FALSE(waitUntil([] { return PickerWindow::shown() != 0; }, 1500));
    QString clipboard;
    runTool("xclip", {"-selection", "clipboard", "-o"}, &clipboard);
    EXPECT_FALSE(clipboard.contains(thanksPhrase)) << clipboard.toStdString();
    // Other applications are served as before.
    EXPECT_TRUE(typeAndExpect("\\ty ", thanksPhrase + " ")) << target.text().toStdString();
}
