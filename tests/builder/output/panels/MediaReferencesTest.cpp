/*
 * Exercises adding and removing the reference images of a builder. Choosing asks a file picker,
 * copies the picked files into a folder on a background thread, and then updates the list in the
 * state and its stored copy together, with a status text for what was refused. The fake picker
 * answers at once with the files a test gives it. Because the copies land later, most tests wait
 * for the state's changed signal before they look.
 */
#include "builder/output/panels/MediaReferences.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "core/Defaults.h"

#include "support/FakeFilePicker.h"
#include "support/HeldRead.h"
#include "support/HostilePictures.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/TestTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using namespace nubo;

namespace {

class MediaReferencesTest : public ::testing::Test {
protected:
    // A picked picture, or a file of `bytes`.
    QString source(const QString& name, const QByteArray& bytes = test::pngOf({24, 16})) {
        const auto path = dir.filePath("picked/" + name);
        test::writeFile(path, bytes);
        return path;
    }
    // Puts made-up paths in the list to set its length; no such files are written. Zero empties
    // the list.
    void haveReferences(int count) {
        QStringList paths;
        for (int i = 0; i < count; ++i) paths << dir.filePath(QStringLiteral("Attachments/old-%1.png").arg(i));
        state.edit([&](BuilderEditorValues& v) { v.mediaReferencePaths = paths; });
    }
    // No value means that the list was not stored at all, which differs from a stored empty list.
    std::optional<QStringList> stored() const { return defaults.stringList("wexaBuilderMediaReferences.Invoice"); }
    // Chooses, and lets the copies, made and read off the window's thread, land.
    void chooseAndWait(const QString& folder) {
        bool landed = false;
        // Connected before choosing, so that a change arriving early is not missed. A cancelled
        // choice makes no change, which is why the test for it calls choose() directly.
        const auto connection = QObject::connect(&state, &AIUtilityBuilderState::changed, [&] { landed = true; });
        mediaReferences::choose(state, chooser, folder);
        EXPECT_TRUE(test::waitFor([&] { return landed; }));
        // The lambda refers to a local variable, so the connection must not outlive this function.
        QObject::disconnect(connection);
    }
    QString attachments() const { return dir.filePath("Attachments"); }

    QTemporaryDir dir;
    Defaults defaults{QString()};
    AIUtilityBuilderState state{"Invoice", defaults, [] { return QList<Clip>(); }};
    test::FakeFilePicker chooser;
};

}  // namespace

TEST_F(MediaReferencesTest, OnlyThreeReferencesAreKeptAndTheListIsStoredEachTime) {
    struct Case {
        int before;
        int copied;
    };
    // Before and copied add up to three each time. With none before, the fourth file is left out;
    // with three before, nothing is copied, but the list is still stored.
    for (const Case c : {Case{0, 3}, Case{2, 1}, Case{3, 0}}) {
        haveReferences(c.before);
        chooser.answer = {source("one.png"), source("two.jpg"), source("three.webp"), source("four.png")};
        chooseAndWait(attachments());
        const auto& paths = state.values().mediaReferencePaths;
        ASSERT_EQ(paths.size(), c.before + c.copied) << c.before;
        EXPECT_EQ(stored(), paths) << c.before;
        const QStringList suffixes{"png", "jpg", "webp"};
        for (int i = 0; i < c.copied; ++i) {
            const QFileInfo copy(paths.at(c.before + i));
            // Copies get a name of their own and keep only the extension of the picked file, in
            // the order picked.
            EXPECT_TRUE(copy.fileName().startsWith("media-reference-")) << copy.fileName().toStdString();
            EXPECT_EQ(copy.suffix(), suffixes.at(i));
            EXPECT_EQ(copy.absolutePath(), QFileInfo(attachments()).absoluteFilePath());
            EXPECT_TRUE(copy.exists());
        }
    }
    EXPECT_EQ(chooser.titles.first(), "Choose reference images");
}

TEST_F(MediaReferencesTest, CancellingChangesNothingAndFailuresSayWhy) {
    // An empty answer stands for a cancelled picker.
    chooser.answer = {};
    mediaReferences::choose(state, chooser, attachments());
    EXPECT_FALSE(stored());
    EXPECT_TRUE(state.values().mediaReferencePaths.isEmpty());

    // A missing file fails alone; a file without an extension keeps the final dot.
    chooser.answer = {dir.filePath("picked/missing.png"), source("README")};
    chooseAndWait(attachments());
    ASSERT_EQ(state.values().mediaReferencePaths.size(), 1);
    // The extension is put after a dot even when it is empty, so the copy of README ends in ".".
    EXPECT_TRUE(state.values().mediaReferencePaths.first().endsWith('.'));
    EXPECT_TRUE(state.values().status.startsWith("Could not add reference image: ")) << state.values().status.toStdString();
    EXPECT_EQ(stored(), state.values().mediaReferencePaths);

    // A folder that cannot be made fails every copy.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // Clears the earlier failure, so that the status checked below can only come from this choice.
    state.setStatus({});
    chooser.answer = {source("five.png")};
    chooseAndWait(dir.filePath("blocked/Attachments"));
    EXPECT_EQ(state.values().mediaReferencePaths.size(), 1);
    EXPECT_EQ(state.values().status,
              "Could not add reference image: " + dir.filePath("blocked") + ": " + qt_error_string(EEXIST) + ".");
}

// A picture the reader refuses was taken with a blank tile and no word, and
// its reason came only at Generate: it is said as it is added, and neither
// listed nor kept; the pictures chosen with it are.
TEST_F(MediaReferencesTest, APictureTheReaderRefusesIsSaidAndNotTaken) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* said;
    } cases[] = {
        {"claims.png", test::pngClaiming("tEXt", 0x7fffffff, "abc"),
         "Could not use claims.png as a reference image: the file is cut short."},
        {"notes.jpg", "not a picture", "Could not use notes.jpg as a reference image: it is not a picture."},
    };
    for (const auto& c : cases) {
        haveReferences(0);
        state.setStatus({});
        // A good picture is chosen along with each bad file, to show that one refusal does not
        // hold back the rest.
        chooser.answer = {source("photo.png"), source(c.name, c.bytes)};
        chooseAndWait(attachments());
        const auto& paths = state.values().mediaReferencePaths;
        ASSERT_EQ(paths.size(), 1) << c.name;
        EXPECT_EQ(state.values().status, c.said);
        EXPECT_EQ(stored(), paths);
        const auto kept = [&] { return QDir(attachments()).entryList({"media-reference-*"}, QDir::Files); };
        // The refused copy may still be on disk for a moment after the list has changed, so the
        // folder is polled until only the accepted copy is left.
        EXPECT_TRUE(test::waitFor([&] { return kept() == QStringList{QFileInfo(paths.first()).fileName()}; }))
            << c.name << ": " << kept().join(", ").toStdString();
        // The folder is shared by the rounds; a copy left here would make the next round's listing
        // fail.
        for (const QString& copy : kept()) QFile::remove(QDir(attachments()).filePath(copy));
    }
}

TEST_F(MediaReferencesTest, RemovingKeepsTheCopyAndTheOthersOrder) {
    chooser.answer = {source("one.png"), source("two.png"), source("three.png")};
    chooseAndWait(attachments());
    const auto before = state.values().mediaReferencePaths;
    // Removal goes by the path, not by the position in the list.
    mediaReferences::remove(state, before.at(1));
    EXPECT_EQ(state.values().mediaReferencePaths, (QStringList{before.at(0), before.at(2)}));
    EXPECT_EQ(stored(), state.values().mediaReferencePaths);
    // Only the list forgets the picture; its copy stays on disk.
    EXPECT_TRUE(QFileInfo::exists(before.at(1)));
}

// A large image is copied off the window's thread: choosing returns while the
// file is still coming, and the list takes the copy once it is whole.
TEST_F(MediaReferencesTest, ALargeImageIsCopiedOffTheWindowsThread) {
    QDir().mkpath(dir.filePath("picked"));
    const QString large = dir.filePath("picked/large.png");
    test::writeFile(large, test::pngOf({400, 300}));
    // Holds the file's content back until release(), so the copy cannot finish before the test
    // lets it.
    test::HeldRead coming(large);
    chooser.answer = {large};
    mediaReferences::choose(state, chooser, attachments());
    EXPECT_FALSE(coming.passed()) << "the window waited for the whole file";
    // Waits until the background copy has begun to read, which shows that the choice really
    // started it.
    ASSERT_TRUE(coming.waitForReader());
    coming.release();
    // The list grows only after the release, when the whole file has been copied.
    ASSERT_TRUE(test::waitFor([&] { return state.values().mediaReferencePaths.size() == 1; }));
    EXPECT_GT(QFileInfo(state.values().mediaReferencePaths.first()).size(), 0);
    EXPECT_EQ(stored(), state.values().mediaReferencePaths);
}
