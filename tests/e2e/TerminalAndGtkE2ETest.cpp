// Expansion into applications that are not Qt: a terminal, which pastes with
// Control+Shift+V, and a GTK text entry. Both show their text only when
// Return is pressed, so each test waits for the paste before pressing it.
#include "core/ProfileActivation.h"
#include "support/ForeignWindow.h"
#include "support/NuboApp.h"
#include "support/PasteChordWatch.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

struct SignedInWithWatch : ::testing::Test {
    NuboApp app;
    PasteChordWatch watch;

    void SetUp() override {
        ASSERT_TRUE(watch.install());
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
        ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
    }

    // Types a code that expands, waits until the application has pasted, then
    // presses Return so the target gives its text away.
    ::testing::AssertionResult expandThenReturn(const QString& typed) {
        const int before = watch.pastes();
        if (!NuboApp::type(typed)) return ::testing::AssertionFailure() << "typing failed";
        if (!watch.waitForPaste(before)) return ::testing::AssertionFailure() << "no paste chord was sent";
        if (!NuboApp::key("Return")) return ::testing::AssertionFailure() << "Return failed";
        return ::testing::AssertionSuccess();
    }
};

QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

TEST_F(SignedInWithWatch, ExpandsIntoATerminalWithItsPasteChord) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("line.txt");
    ForeignWindow terminal(QStringLiteral("lxterminal"),
                           {"--no-remote", "--title=Terminal target", "-e", QStringLiteral("sh -c 'cat > \"%1\"'").arg(out)},
                           QStringLiteral("Terminal target"));
    ASSERT_TRUE(terminal.start());

    // The terminal's line editing takes the Deletes; cat writes the line on Return.
    ASSERT_TRUE(expandThenReturn("\\ty "));
    EXPECT_TRUE(watch.lastWithShift()) << "a terminal pastes with Control+Shift+V";
    EXPECT_TRUE(waitUntil([&] { return fileText(out).endsWith('\n'); }, 5000)) << fileText(out).toStdString();
    EXPECT_EQ(fileText(out).toStdString(), (thanksPhrase + " \n").toStdString());
}

TEST_F(SignedInWithWatch, ExpandsIntoAGtkEntry) {
    ForeignWindow dialog(QStringLiteral("zenity"), {"--entry", "--title=Entry target", "--text=Your reply"},
                         QStringLiteral("Entry target"));
    ASSERT_TRUE(dialog.start());

    ASSERT_TRUE(expandThenReturn("\\ty "));
    EXPECT_FALSE(watch.lastWithShift()) << "a text entry pastes with Control+V";
    ASSERT_TRUE(dialog.waitForExit(5000)) << "Return did not reach the dialog";
    EXPECT_EQ(dialog.exitCode(), 0);
    EXPECT_EQ(dialog.standardOutput().toStdString(), (thanksPhrase + " \n").toStdString());
}
