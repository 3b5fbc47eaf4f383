#include "app/StudioExport.h"

#include "core/RunningWrite.h"
#include "core/WorkerPool.h"
#include "core/support/FileSizeLimit.h"
#include "support/HeldPool.h"
#include "support/QtPrinters.h"
#include "support/TestTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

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
    QStringList everythingOnDesktop() const {
        return QDir(desktop.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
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
    // A Desktop that cannot be made (a file in its way) is told with the system's reason.
    EXPECT_EQ(exportStudioOutput({kept}, studio.filePath("kept.png/Desktop")),
              "Could not copy the output to Desktop: Nubo-kept.png: " + qt_error_string(ENOTDIR) + ".");
}

// A full disk said only "Could not copy the output to Desktop.", and a file
// that did not fit beside one that did went unmentioned, then went by the
// studio's inner name: it goes by the Desktop name it was to take, also when
// no file fitted. The first that failed is named and the others counted, so
// a whole batch is told in one notice.
TEST_F(StudioExportTest, AFullDiskIsReportedWithTheSystemsReasonAndLeavesNothing) {
    const QString small = source("small.png", "S");
    const QString big = source("big.mp4", QByteArray(64 * 1024, 'v'));
    const QString bigger = source("bigger.mp4", QByteArray(96 * 1024, 'v'));
    QString none;
    QString neither;
    QString some;
    QString most;
    bool noneComplete = true;
    bool someComplete = true;
    {
        test::FileSizeLimit full(4096);
        none = exportStudioOutput({big}, desktop.path(), &noneComplete);
        neither = exportStudioOutput({big, bigger}, desktop.path());
        some = exportStudioOutput({small, big}, desktop.path(), &someComplete);
        most = exportStudioOutput({big, small, bigger}, desktop.path());
    }
    EXPECT_FALSE(noneComplete);
    EXPECT_FALSE(someComplete);
    EXPECT_EQ(none, "Could not copy the output to Desktop: Nubo-big.mp4: " + qt_error_string(EFBIG) + ".");
    EXPECT_EQ(neither, "Could not copy the output to Desktop: Nubo-big.mp4 and 1 other file: " + qt_error_string(EFBIG) + ".");
    EXPECT_EQ(some, "Saved 1 output file to Desktop; could not save “Nubo-big.mp4”: " + qt_error_string(EFBIG) + ".");
    EXPECT_EQ(most, "Saved 1 output file to Desktop; could not save “Nubo-big.mp4” and 1 other file: " + qt_error_string(EFBIG) + ".");
    EXPECT_EQ(QDir(desktop.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"Nubo-small-2.png", "Nubo-small.png"}));
    bool complete = false;
    EXPECT_EQ(exportStudioOutput({small, big}, desktop.path(), &complete), "Saved 2 output files to Desktop.");
    EXPECT_TRUE(complete);
}

TEST_F(StudioExportTest, TheDesktopIsTheHomesAndTheExportMakesItWhenMissing) {
    QTemporaryDir home;
    const QByteArray saved = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
    const QString folder = desktopFolder();
    qputenv("HOME", saved);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    EXPECT_TRUE(folder.startsWith(home.path()));

    EXPECT_EQ(exportStudioOutput({source("a.png", "A")}, desktop.filePath("Desktop")), "Saved 1 output file to Desktop.");
    EXPECT_EQ(read("Desktop/Nubo-a.png"), "A");
}

// The copy ran on the window's thread, which a cut video of hundreds of
// megabytes held for as long as it took. Now the call returns at once, the
// outcome comes once the file is on the Desktop, and an asker that went
// meanwhile hears nothing. Two exports of one file at once each take a name
// of their own.
TEST_F(StudioExportTest, TheCopyRunsOnTheWorkerPoolAndTellsItsOutcomeOnceLanded) {
    const QString video = source("cut.mp4", QByteArray(256 * 1024, 'v'));
    QObject asker;
    auto gone = std::make_unique<QObject>();
    QStringList heard;
    QStringList landedWhenHeard;
    QStringList namesHeard;
    bool complete = false;
    bool goneHeard = false;
    {
        const test::HeldPool held;
        exportStudioOutputLater({video}, desktop.path(), &asker, [&](const QString& notice, bool whole, const QStringList& names) {
            heard << notice;
            complete = whole;
            namesHeard = names;
            landedWhenHeard = QDir(desktop.path()).entryList(QDir::Files);   // only whole files are visible
        });
        exportStudioOutputLater({video}, desktop.path(), gone.get(), [&](const QString&, bool, const QStringList&) { goneHeard = true; });
        QCoreApplication::processEvents();
        EXPECT_TRUE(heard.isEmpty());
        EXPECT_EQ(everythingOnDesktop(), QStringList());
        gone.reset();
    }
    ASSERT_TRUE(test::waitFor([&] { return !heard.isEmpty(); }));
    EXPECT_EQ(heard, QStringList{"Saved 1 output file to Desktop."});
    EXPECT_TRUE(complete);
    EXPECT_FALSE(landedWhenHeard.isEmpty());
    workerPool()->waitForDone();   // the other copy, whose asker went
    QCoreApplication::processEvents();
    EXPECT_FALSE(goneHeard);
    EXPECT_EQ(everythingOnDesktop(), (QStringList{"Nubo-cut-2.mp4", "Nubo-cut.mp4"}));
    ASSERT_EQ(namesHeard.size(), 1);
    EXPECT_TRUE(landedWhenHeard.contains(namesHeard[0])) << "the name the copy took";
    for (const QString& name : everythingOnDesktop()) EXPECT_EQ(read(name).size(), 256 * 1024) << name.toStdString();
}

// A quit before the copy is whole lets it end within its bound or stops it:
// nothing of it stays on the Desktop, not even hidden, and the file that was
// not saved is named.
TEST_F(StudioExportTest, AQuitStopsTheExportLeavingNothingAndNamesTheFile) {
    const QString video = source("cut.mp4", "V");
    QObject asker;
    QString notice;
    std::string named;
    {
        const test::HeldPool held;   // the copy waits its turn as the quit comes
        exportStudioOutputLater({video}, desktop.path(), &asker, [&](const QString& said, bool, const QStringList&) { notice = said; });
        testing::internal::CaptureStderr();
        RunningWrite::finishAll(0, 0);
        named = testing::internal::GetCapturedStderr();
    }
    ASSERT_TRUE(test::waitFor([&] { return !notice.isEmpty(); }));
    EXPECT_EQ(notice, "Could not copy the output to Desktop: Nubo-cut.mp4: Nubo quit before the copy was whole.");
    EXPECT_NE(named.find(QDir(desktop.path()).filePath("Nubo-cut.mp4").toStdString() + " was not saved"), std::string::npos)
        << named;
    EXPECT_EQ(everythingOnDesktop(), QStringList());
}

}  // namespace
}  // namespace nubo
