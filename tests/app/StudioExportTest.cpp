#include "app/StudioExport.h"

#include "core/support/FileSizeLimit.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace nubo {
namespace {

struct StudioExportTest : ::testing::Test {
    QTemporaryDir studio;
    QTemporaryDir desktop;

    QString source(const QString& name, const QByteArray& bytes) {
        QFile file(studio.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    void onDesktop(const QString& name) {
        QFile file(desktop.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    QByteArray read(const QString& name) const {
        QFile file(desktop.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(StudioExportTest, TakenNamesGetTheNextCounterAndNothingIsOverwritten) {
    const QStringList files{source("a.png", "A"), source("b.mp4", "B")};
    onDesktop("Nubo-a.png");
    onDesktop("Nubo-a-2.png");

    EXPECT_EQ(exportStudioOutput(files, desktop.path()), "Saved 2 output files to Desktop.");
    EXPECT_EQ(read("Nubo-a-3.png"), "A");
    EXPECT_EQ(read("Nubo-b.mp4"), "B");
    EXPECT_EQ(read("Nubo-a.png"), "earlier");
    EXPECT_EQ(read("Nubo-a-2.png"), "earlier");

    // The same output again: each file counts from 2 on its own.
    EXPECT_EQ(exportStudioOutput(files, desktop.path()), "Saved 2 output files to Desktop.");
    EXPECT_EQ(read("Nubo-a-4.png"), "A");
    EXPECT_EQ(read("Nubo-b-2.mp4"), "B");

    // Only the last suffix is the extension; a name without one takes none.
    const QStringList odd{source("clip.tar.gz", "T"), source("README", "R")};
    exportStudioOutput(odd, desktop.path());
    exportStudioOutput(odd, desktop.path());
    EXPECT_EQ(read("Nubo-clip.tar-2.gz"), "T");
    EXPECT_EQ(read("Nubo-README-2"), "R");
}

TEST_F(StudioExportTest, MissingFilesAreLeftOutAndFailuresAreReported) {
    const QString kept = source("kept.png", "K");
    EXPECT_EQ(exportStudioOutput({studio.filePath("gone.png"), kept}, desktop.path()),
              "Saved 1 output file to Desktop.");
    EXPECT_EQ(read("Nubo-kept.png"), "K");

    EXPECT_EQ(exportStudioOutput({studio.filePath("gone.png")}, desktop.path()),
              "No media output is available to export.");
    EXPECT_EQ(exportStudioOutput({}, desktop.path()), "No media output is available to export.");
    EXPECT_EQ(exportStudioOutput({kept}, desktop.filePath("no/such/folder")),
              "Could not copy the output to Desktop: " + qt_error_string(ENOENT) + ".");
}

// A full disk said only "Could not copy the output to Desktop.", and a file
// that did not fit beside one that did went unmentioned.
TEST_F(StudioExportTest, AFullDiskIsReportedWithTheSystemsReasonAndLeavesNothing) {
    const QString small = source("small.png", "S");
    const QString big = source("big.mp4", QByteArray(64 * 1024, 'v'));
    QString none;
    QString some;
    bool noneComplete = true;
    bool someComplete = true;
    {
        test::FileSizeLimit full(4096);
        none = exportStudioOutput({big}, desktop.path(), &noneComplete);
        some = exportStudioOutput({small, big}, desktop.path(), &someComplete);
    }
    EXPECT_FALSE(noneComplete);
    EXPECT_FALSE(someComplete);
    EXPECT_EQ(none, "Could not copy the output to Desktop: " + qt_error_string(EFBIG) + ".");
    EXPECT_EQ(some, "Saved 1 output file to Desktop; could not copy “big.mp4”: " + qt_error_string(EFBIG) + ".");
    EXPECT_EQ(QDir(desktop.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Nubo-small.png"});
    bool complete = false;
    EXPECT_EQ(exportStudioOutput({small, big}, desktop.path(), &complete), "Saved 2 output files to Desktop.");
    EXPECT_TRUE(complete);
}

TEST(StudioExportFolder, TheDesktopFolderIsMadeWhenMissing) {
    QTemporaryDir home;
    const QByteArray saved = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
    const QString folder = desktopFolder();
    qputenv("HOME", saved);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    EXPECT_TRUE(folder.startsWith(home.path()));
    EXPECT_TRUE(QDir(folder).exists());
}

}  // namespace
}  // namespace nubo
