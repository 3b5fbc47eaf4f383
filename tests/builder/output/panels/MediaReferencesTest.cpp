#include "builder/output/panels/MediaReferences.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "core/Defaults.h"
#include "core/WorkerPool.h"
#include "core/support/EndlessSource.h"

#include "support/FakeFilePicker.h"
#include "support/TestTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

class MediaReferencesTest : public ::testing::Test {
protected:
    QString source(const QString& name) {
        const auto path = dir.filePath("picked/" + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
        return path;
    }
    void haveReferences(int count) {
        QStringList paths;
        for (int i = 0; i < count; ++i) paths << dir.filePath(QStringLiteral("Attachments/old-%1.png").arg(i));
        state.edit([&](BuilderEditorValues& v) { v.mediaReferencePaths = paths; });
    }
    std::optional<QStringList> stored() const { return defaults.stringList("wexaBuilderMediaReferences.Invoice"); }
    // Chooses, and lets the copies, made on the worker pool, land.
    void chooseAndWait(const QString& folder) {
        mediaReferences::choose(state, chooser, folder);
        workerPool()->waitForDone();
        QCoreApplication::sendPostedEvents();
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
            EXPECT_TRUE(copy.fileName().startsWith("media-reference-")) << copy.fileName().toStdString();
            EXPECT_EQ(copy.suffix(), suffixes.at(i));
            EXPECT_EQ(copy.absolutePath(), QFileInfo(attachments()).absoluteFilePath());
            EXPECT_TRUE(copy.exists());
        }
    }
    EXPECT_EQ(chooser.titles.first(), "Choose reference images");
}

TEST_F(MediaReferencesTest, CancellingChangesNothingAndFailuresSayWhy) {
    chooser.answer = {};
    mediaReferences::choose(state, chooser, attachments());
    EXPECT_FALSE(stored());
    EXPECT_TRUE(state.values().mediaReferencePaths.isEmpty());

    // A missing file fails alone; a file without an extension keeps the final dot.
    chooser.answer = {dir.filePath("picked/missing.png"), source("README")};
    chooseAndWait(attachments());
    ASSERT_EQ(state.values().mediaReferencePaths.size(), 1);
    EXPECT_TRUE(state.values().mediaReferencePaths.first().endsWith('.'));
    EXPECT_TRUE(state.values().status.startsWith("Could not add reference image: ")) << state.values().status.toStdString();
    EXPECT_EQ(stored(), state.values().mediaReferencePaths);

    // A folder that cannot be made fails every copy.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    state.setStatus({});
    chooser.answer = {source("five.png")};
    chooseAndWait(dir.filePath("blocked/Attachments"));
    EXPECT_EQ(state.values().mediaReferencePaths.size(), 1);
    EXPECT_EQ(state.values().status,
              "Could not add reference image: " + dir.filePath("blocked") + ": " + qt_error_string(EEXIST) + ".");
}

TEST_F(MediaReferencesTest, RemovingKeepsTheCopyAndTheOthersOrder) {
    chooser.answer = {source("one.png"), source("two.png"), source("three.png")};
    chooseAndWait(attachments());
    const auto before = state.values().mediaReferencePaths;
    mediaReferences::remove(state, before.at(1));
    EXPECT_EQ(state.values().mediaReferencePaths, (QStringList{before.at(0), before.at(2)}));
    EXPECT_EQ(stored(), state.values().mediaReferencePaths);
    EXPECT_TRUE(QFileInfo::exists(before.at(1)));
}

// A large image is copied off the window's thread: choosing returns while the
// file is still coming, and the list takes the copy once it is whole.
TEST_F(MediaReferencesTest, ALargeImageIsCopiedOffTheWindowsThread) {
    QDir().mkpath(dir.filePath("picked"));
    const QString large = dir.filePath("picked/large.png");
    test::EndlessSource coming(large);
    chooser.answer = {large};
    mediaReferences::choose(state, chooser, attachments());
    EXPECT_FALSE(coming.ended()) << "the window waited for the whole file";
    ASSERT_TRUE(test::waitFor([&] { return coming.fed() > 0; }));
    coming.end();
    ASSERT_TRUE(test::waitFor([&] { return state.values().mediaReferencePaths.size() == 1; }));
    EXPECT_GT(QFileInfo(state.values().mediaReferencePaths.first()).size(), 0);
    EXPECT_EQ(stored(), state.values().mediaReferencePaths);
}
