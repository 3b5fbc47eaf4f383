#include "core/AttachmentCopy.h"

#include "core/DB.h"
#include "core/Defaults.h"
#include "core/RegularFile.h"
#include "core/support/FileBytes.h"
#include "core/support/FileSizeLimit.h"
#include "core/support/KilledChild.h"
#include "platform/support/WatchedFifo.h"
#include "support/SizedFiles.h"
#include "support/TestTime.h"
#include "core/WorkerPool.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

using namespace nubo;
using nubo::test::readBytes;
using nubo::test::waitFor;
using nubo::test::writeBytes;
using nubo::test::fileMode;

namespace {

struct Finished {
    std::optional<AttachmentCopy::Outcome> outcome;
    QList<std::pair<qint64, qint64>> progress;

    explicit Finished(AttachmentCopy& copy) {
        QObject::connect(&copy, &AttachmentCopy::finished, &copy,
                         [this](const AttachmentCopy::Outcome& o) { outcome = o; });
        QObject::connect(&copy, &AttachmentCopy::progressChanged, &copy,
                         [this](qint64 done, qint64 total) { progress.append({done, total}); });
    }
    bool wait() { return waitFor([this] { return outcome.has_value(); }); }
};

struct AttachmentCopyTest : ::testing::Test {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    QString file(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        writeBytes(path(name), bytes);
        return path(name);
    }
    QStringList entries(const QString& folder) const {
        return QDir(path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

}  // namespace

TEST_F(AttachmentCopyTest, CopiesFilesAndFoldersOwnerOnlyAndReportsEveryByte) {
    file("clip.mov", QByteArray(10'000, 'v'));
    file("Pasted/notes.txt", "notes");
    file("Pasted/Deeper/photo.png", "png");
    QFile::link(path("clip.mov"), path("Pasted/link.mov"));   // may lead anywhere: left out
    AttachmentCopy copy(AttachmentCopy::Options{.chunkSize = 1000});
    Finished result(copy);
    // The pasted folder holds the attachment folder: the copy must not copy itself.
    copy.start({{path("Pasted"), path("Pasted/Attachments/A-Pasted")},
                {path("clip.mov"), path("Pasted/Attachments/B-clip.mov")}});
    EXPECT_TRUE(copy.running());
    ASSERT_TRUE(result.wait());

    ASSERT_FALSE(result.outcome->failure) << result.outcome->failure->message.toStdString();
    EXPECT_EQ(result.outcome->copied,
              (QStringList{path("Pasted/Attachments/A-Pasted"), path("Pasted/Attachments/B-clip.mov")}));
    EXPECT_FALSE(copy.running());
    EXPECT_EQ(readBytes(path("Pasted/Attachments/B-clip.mov")), QByteArray(10'000, 'v'));
    EXPECT_EQ(readBytes(path("Pasted/Attachments/A-Pasted/Deeper/photo.png")), "png");
    EXPECT_EQ(entries("Pasted/Attachments/A-Pasted"), (QStringList{"Attachments", "Deeper", "notes.txt"}));
    EXPECT_TRUE(entries("Pasted/Attachments/A-Pasted/Attachments").isEmpty());
    EXPECT_EQ(fileMode(path("Pasted/Attachments/B-clip.mov")), 0600u);
    EXPECT_EQ(fileMode(path("Pasted/Attachments/A-Pasted")), 0700u);
    EXPECT_EQ(fileMode(path("Pasted/Attachments/A-Pasted/Deeper")), 0700u);
    EXPECT_EQ(fileMode(path("Pasted/Attachments/A-Pasted/Deeper/photo.png")), 0600u);

    // First "preparing", then the measured total, the last report with every byte.
    ASSERT_GE(result.progress.size(), 2);
    EXPECT_EQ(result.progress.first(), (std::pair<qint64, qint64>{0, 0}));
    EXPECT_EQ(AttachmentCopy::progressText(0, 0), "Preparing to copy…");
    const auto [done, total] = result.progress.last();
    EXPECT_EQ(done, total);
    EXPECT_EQ(total, 10'000 + 5 + 3);
}

TEST_F(AttachmentCopyTest, RefusesABatchTheDiskCannotHoldAndNamesWhatDoesNotFit) {
    file("small.png", QByteArray(100, 's'));
    file("huge.mov", QByteArray(3000, 'h'));
    AttachmentCopy copy(AttachmentCopy::Options{.freeSpace = [](const QString&) -> qint64 { return 2048; }});
    Finished result(copy);
    copy.start({{path("small.png"), path("Attachments/a.png")}, {path("huge.mov"), path("Attachments/b.mov")}});
    ASSERT_TRUE(result.wait());
    ASSERT_TRUE(result.outcome->failure);
    EXPECT_EQ(result.outcome->failure->code, AttachmentCopy::noRoomCode);
    EXPECT_EQ(result.outcome->failure->message.toStdString(),
              "“huge.mov”, “small.png” (3.0 kB together) do not fit on the disk: only 2.0 kB is free. "
              "Nothing was copied.");
    EXPECT_TRUE(result.outcome->copied.isEmpty());
    EXPECT_TRUE(entries("Attachments").isEmpty());
}

TEST_F(AttachmentCopyTest, AFailedItemIsReportedAndRemovedWhileTheOthersLand) {
    file("good.txt", "good");
    file("Folder/a.txt", "a");
    file("Folder/b.bin", QByteArray(50'000, 'b'));   // more than the disk takes below
    file("Attachments/taken.txt", "mine");
    AttachmentCopy copy;
    Finished result(copy);
    {
        const nubo::test::FileSizeLimit disk(20'000);
        copy.start({{path("missing.mov"), path("Attachments/m.mov")},
                    {path("Folder"), path("Attachments/Folder")},
                    {path("good.txt"), path("Attachments/taken.txt")},
                    {path("good.txt"), path("Attachments/good.txt")}});
        ASSERT_TRUE(result.wait());
    }
    EXPECT_EQ(result.outcome->copied, QStringList{path("Attachments/good.txt")});
    ASSERT_TRUE(result.outcome->failure);
    EXPECT_EQ(result.outcome->failure->code, AttachmentCopy::copyFailedCode);
    const QString message = result.outcome->failure->message;
    for (const char* named : {"Could not copy “missing.mov”: ", "Could not copy “Folder”: File too large.",
                              "Could not copy “good.txt”: “taken.txt” already exists."})
        EXPECT_TRUE(message.contains(QString::fromUtf8(named))) << message.toStdString();
    // Nothing half-made is left; the file that was there before is kept as it was.
    EXPECT_EQ(entries("Attachments"), (QStringList{"good.txt", "taken.txt"}));
    EXPECT_EQ(readBytes(path("Attachments/taken.txt")), "mine");
}

// Another hand takes the name while the copy runs: the copy fails and leaves
// what is there as it was, be it a file or a folder.
TEST_F(AttachmentCopyTest, ANameTakenWhileCopyingIsLeftToItsOwner) {
    file("late.txt", "ours");
    file("Folder/a.txt", "a");
    AttachmentCopy copy(AttachmentCopy::Options{.beforeFile = [&](const QString& source) {
        if (source.endsWith("late.txt")) file("Attachments/late.txt", "theirs");
        if (source.endsWith("a.txt")) file("Attachments/Folder/theirs.txt", "theirs");
    }});
    Finished result(copy);
    copy.start({{path("late.txt"), path("Attachments/late.txt")}, {path("Folder"), path("Attachments/Folder")}});
    ASSERT_TRUE(result.wait());
    EXPECT_TRUE(result.outcome->copied.isEmpty());
    ASSERT_TRUE(result.outcome->failure);
    const QString message = result.outcome->failure->message;
    for (const char* named : {"Could not copy “late.txt”: ", "Could not copy “Folder”: "})
        EXPECT_TRUE(message.contains(QString::fromUtf8(named))) << message.toStdString();
    EXPECT_EQ(entries("Attachments"), (QStringList{"Folder", "late.txt"}));
    EXPECT_EQ(readBytes(path("Attachments/late.txt")), "theirs");
    EXPECT_EQ(entries("Attachments/Folder"), QStringList{"theirs.txt"});
}

// A pipe in a pasted folder is left out: the folder is measured and copied
// without ever opening it, as it would hold the copy for good. One put in a
// file's place once its folder was listed is refused as the copy comes to it,
// and named: that folder is not copied. Neither pipe is opened, so their
// writers are never let go.
TEST_F(AttachmentCopyTest, APipeInAPastedFolderIsNeverOpened) {
    file("Kept/a.txt", "a");
    const nubo::test::WatchedFifo listed(path("Kept/pipe"));
    file("Swapped/b.txt", "b");
    const nubo::test::WatchedFifo swapped(path("pipe"));
    const auto swap = [&](const QString& from, const QString& to) {
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    bool inPlace = false;
    const auto back = qScopeGuard([&] {   // back where its writer is let go at the end
        if (inPlace) swap(path("Swapped/b.txt"), path("pipe"));
    });
    AttachmentCopy copy(AttachmentCopy::Options{.beforeFile = [&](const QString& source) {
        if (source == path("Swapped/b.txt")) inPlace = swap(path("pipe"), source);
    }});
    Finished result(copy);
    copy.start({{path("Kept"), path("Attachments/Kept")}, {path("Swapped"), path("Attachments/Swapped")}});
    ASSERT_TRUE(result.wait());

    EXPECT_TRUE(inPlace);
    EXPECT_EQ(result.outcome->copied, QStringList{path("Attachments/Kept")});
    EXPECT_EQ(entries("Attachments"), QStringList{"Kept"});
    EXPECT_EQ(entries("Attachments/Kept"), QStringList{"a.txt"});
    ASSERT_TRUE(result.outcome->failure);
    EXPECT_EQ(result.outcome->failure->message, QString::fromUtf8("Could not copy “Swapped”: “b.txt”: it is a pipe, not a file."));
    EXPECT_FALSE(listed.opened());
    EXPECT_FALSE(swapped.opened());
}

// A file picked or pasted that is no file is told by its kind, and one over
// the feature's limit is refused before a byte of it is read (taking no room
// from the batch); one at the limit is copied. Each is told in the words the
// feature gives, or by default as a copy.
TEST_F(AttachmentCopyTest, AFileOfAnotherKindOrOverTheLimitIsRefusedByName) {
    const nubo::test::WatchedFifo pipe(path("pipe.png"));
    AttachmentCopy plain;
    Finished told(plain);
    plain.start({{path("pipe.png"), path("Attachments/pipe.png")}});
    ASSERT_TRUE(told.wait());
    ASSERT_TRUE(told.outcome->failure);
    EXPECT_EQ(told.outcome->failure->message, QString::fromUtf8("Could not copy “pipe.png”: it is a pipe, not a file."));
    EXPECT_FALSE(pipe.opened());

    constexpr qint64 limit = 1000;
    const AttachmentCopy::Options options{
        .freeSpace = [](const QString&) -> qint64 { return 4096; },
        .largestFile = limit,
        .failureText = [](const QString& source, const QString& reason) {
            return QStringLiteral("Could not import %1: %2.").arg(QFileInfo(source).fileName(), reason);
        }};
    for (const auto& c : nubo::test::sizesAround(limit)) {
        SCOPED_TRACE(c.what);
        const QString big = path(QStringLiteral("big-%1.png").arg(c.size));
        nubo::test::writeSized(big, "png", c, 'p');
        const nubo::test::CountedReads reads(big);
        AttachmentCopy copy(options);
        Finished result(copy);
        copy.start({{big, path("Attachments/big.png")}, {path("pipe.png"), path("Attachments/pipe.png")}});
        ASSERT_TRUE(result.wait());
        EXPECT_EQ(reads.count() > 0, !c.refused);
        ASSERT_TRUE(result.outcome->failure);
        const QString pipeRefused = QStringLiteral("Could not import pipe.png: it is a pipe, not a file.");
        if (c.refused) {
            EXPECT_EQ(result.outcome->failure->message,
                      QStringLiteral("Could not import %1: it is larger than 1000 bytes. ").arg(QFileInfo(big).fileName()) +
                          pipeRefused);
            EXPECT_TRUE(result.outcome->copied.isEmpty());
        } else {
            EXPECT_EQ(result.outcome->failure->message, pipeRefused);
            EXPECT_EQ(result.outcome->copied, QStringList{path("Attachments/big.png")});
            EXPECT_EQ(readBytes(path("Attachments/big.png")).size(), limit);
        }
    }
    EXPECT_EQ(entries("Attachments"), QStringList{"big.png"});
    EXPECT_FALSE(pipe.opened());
}

TEST_F(AttachmentCopyTest, AFolderThatCannotBeMadeIsNamedWithTheReason) {
    file("Folder/a.txt", "a");
    file("Attachments/Sub", "");   // a file where the folder should go
    AttachmentCopy copy;
    Finished result(copy);
    copy.start({{path("Folder"), path("Attachments/Sub/Folder")}});
    ASSERT_TRUE(result.wait());
    ASSERT_TRUE(result.outcome->failure);
    EXPECT_EQ(result.outcome->failure->message,
              "Could not copy attachments: " + path("Attachments/Sub") + ": " + qt_error_string(EEXIST) + ".");
    EXPECT_EQ(entries("Attachments"), QStringList{"Sub"});
}

TEST_F(AttachmentCopyTest, ACopyWhoseOwnerGoesAwayLeavesNothingBehind) {
    file("Folder/a.txt", "a");
    file("Folder/b.txt", "b");
    QSemaphore reached;
    QSemaphore release;
    auto copy = std::make_unique<AttachmentCopy>(AttachmentCopy::Options{.beforeFile = [&](const QString& source) {
        if (!source.endsWith("b.txt")) return;
        reached.release();
        release.acquire();
    }});
    copy->start({{path("Folder"), path("Attachments/Folder")}});
    ASSERT_TRUE(waitFor([&] { return reached.available() > 0; }));
    EXPECT_FALSE(QFileInfo::exists(path("Attachments/Folder")));   // filled while hidden
    copy.reset();   // the sheet closed while the copy ran
    release.release();
    EXPECT_TRUE(waitFor([&] { return entries("Attachments").isEmpty(); })) << entries("Attachments").join(",").toStdString();
    workerPool()->waitForDone();
}

// A copy killed midway (a large video, a pasted folder) leaves nothing under
// its name, nor anything hidden after the next start, and a start never takes
// what a running copy holds. The copy runs in a child process, ended with
// SIGKILL while it waits for the rest of a file: the child's reads of the file
// wait for good, as on a stalled disk, once they have said so to this side.
TEST(AttachmentCopyKilled, ACopyKilledMidwayLeavesNothingAfterTheNextStart) {
    static const char childMarker[] = "NUBO_TEST_KILLED_COPY";
    if (const auto job = nubo::test::childJob(childMarker)) {
        const QString reading = job->value(2);
        const QString slow = job->value(3);
        RegularFile::holdReadsOf(slow, [reading] {
            writeBytes(reading, "");
            QSemaphore().tryAcquire(1, 600'000);
        });
        AttachmentCopy copy(AttachmentCopy::Options{.chunkSize = 1000});
        copy.start({{job->value(0), job->value(1)}});
        waitFor([] { return false; }, 600'000);
        return;
    }
    struct Case {
        const char* source;   // below the test's folder
        const char* slow;     // the file the copy waits in
        bool seen;            // whether the running copy shows under its hidden name (a file may have none)
    };
    for (const Case& item : {Case{"clip.mov", "clip.mov", false}, Case{"Pasted", "Pasted/b.mov", true}}) {
        QTemporaryDir data;
        const QString media = QDir(data.path()).filePath(DB::attachmentsFolder);
        const auto left = [&] {
            return QDir(media).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        };
        const auto start = [&] {
            Defaults defaults;   // in memory
            DB db(defaults, data.path());
        };
        QTemporaryDir sources;
        const auto at = [&](const QString& name) { return sources.filePath(name); };
        QDir().mkpath(at("Pasted"));
        writeBytes(at("Pasted/a.txt"), "a");
        writeBytes(at(item.slow), QByteArray(10'000, 'v'));
        const QString destination = QDir(media).filePath(QStringLiteral("X-") + item.source);

        QProcess child;
        nubo::test::startChild(child, childMarker, {at(item.source), destination, at("reading"), at(item.slow)},
                               "AttachmentCopyKilled.*");
        // The copy is under way.
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(at("reading")); }, 30'000)) << item.source;
        EXPECT_FALSE(QFileInfo::exists(destination)) << item.source;
        const QStringList running = left();
        if (item.seen) EXPECT_EQ(running.size(), 1) << item.source;
        start();
        EXPECT_EQ(left(), running) << item.source;

        child.kill();
        ASSERT_TRUE(child.waitForFinished(nubo::test::scaledMs(10'000))) << item.source;
        for (const QString& name : left()) EXPECT_TRUE(name.startsWith(".download-")) << name.toStdString();
        start();
        EXPECT_TRUE(left().isEmpty()) << item.source << " " << left().join(",").toStdString();
    }
}
