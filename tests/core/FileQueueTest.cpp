#include "core/FileQueue.h"
#include "core/support/FileBytes.h"
#include "core/support/FileSizeLimit.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <optional>

using namespace nubo;

namespace {

using nubo::test::readBytes;

TEST(FileQueue, WritesOffTheCallerInOrderAndOnlyTheNewestPendingSnapshot) {
    QTemporaryDir dir;
    FileQueue queue(true);
    QSemaphore started, gate;
    std::atomic<bool> offMain{true};
    QStringList encoded;   // touched by the queue's thread only, read after flush()
    const auto snapshot = [&](const QByteArray& bytes, bool wait = false) {
        return [&, bytes, wait] {
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) offMain = false;
            if (wait) {
                started.release();
                gate.acquire();
            }
            encoded << QString::fromLatin1(bytes);
            return bytes;
        };
    };
    const QString a = dir.filePath("a.json"), b = dir.filePath("b.json");
    queue.write(a, snapshot("a1", true));   // holds the thread while the rest queue up
    started.acquire();
    queue.write(a, snapshot("a2"));
    queue.write(b, snapshot("b1"));
    queue.write(a, snapshot("a3"));         // replaces a2, after b1
    gate.release();
    queue.flush();
    EXPECT_TRUE(offMain);
    EXPECT_EQ(encoded, (QStringList{"a1", "b1", "a3"}));
    EXPECT_EQ(readBytes(a), "a3");
    EXPECT_EQ(readBytes(b), "b1");
}

TEST(FileQueue, ReportsTheOutcomeOfWhatWasQueuedSinceAMark) {
    QTemporaryDir dir;
    FileQueue queue(true);
    QSignalSpy failed(&queue, &FileQueue::writeFailed);
    const QString good = dir.filePath("good.json"), bad = dir.filePath("missing/bad.json");
    queue.write(bad, [] { return QByteArray("x"); });
    const FileQueue::Mark mark = queue.mark();
    std::optional<QString> outcome;
    queue.write(good, [] { return QByteArray("ok"); });
    queue.whenWritten(mark, &queue, [&](const QString& failure) { outcome = failure; });
    ASSERT_TRUE(nubo::test::waitFor([&] { return outcome.has_value(); }, 5000));
    EXPECT_EQ(*outcome, "");   // the earlier failure is not this change's
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][0].toString(), bad);
    EXPECT_FALSE(failed[0][1].toString().isEmpty());

    outcome.reset();
    const FileQueue::Mark second = queue.mark();
    queue.write(bad, [] { return QByteArray("y"); });
    queue.whenWritten(second, &queue, [&](const QString& failure) { outcome = failure; });
    ASSERT_TRUE(nubo::test::waitFor([&] { return outcome.has_value(); }, 5000));
    EXPECT_FALSE(outcome->isEmpty());
}

// A file the store must leave alone is never written, and a change waiting for
// it hears so instead of a success, even while an older write of it is still going.
TEST(FileQueue, ARefusedFileIsReportedNotWritten) {
    QTemporaryDir dir;
    FileQueue queue(true);
    QSemaphore started, gate;
    const QString kept = dir.filePath("kept.json");
    queue.write(kept, [&] {
        started.release();
        gate.acquire();
        return QByteArray("old");
    });
    started.acquire();
    const FileQueue::Mark mark = queue.mark();
    queue.refuse(kept, "kept.json could not be read and is left as it was.");
    gate.release();
    queue.flush();
    std::optional<QString> outcome;
    QCoreApplication::processEvents();   // the older write lands after the refusal
    queue.whenWritten(mark, &queue, [&](const QString& failure) { outcome = failure; });
    ASSERT_TRUE(nubo::test::waitFor([&] { return outcome.has_value(); }, 5000));
    EXPECT_EQ(*outcome, "kept.json could not be read and is left as it was.");
}

// A file whose newest write failed is written again with that write's bytes,
// when asked or on the way out; a newer write of it, or a refusal, takes its
// place. What still fails on the way out is named on stderr.
TEST(FileQueue, AFailedWriteIsWrittenAgainUnlessSomethingNewerCame) {
    for (const bool inBackground : {false, true}) {
        QTemporaryDir dir;
        FileQueue queue(inBackground);
        const QString again = dir.filePath("again.json"), newer = dir.filePath("newer.json"),
                      kept = dir.filePath("kept.json"), lost = dir.filePath("lost.json");
        const auto bytes = [](const char* text) { return [text] { return QByteArray(text); }; };
        {
            test::FileSizeLimit full(0);
            for (const QString& path : {again, newer, kept, lost}) queue.write(path, bytes("failed"));
            queue.flush();
        }
        queue.write(newer, bytes("newer"));
        queue.refuse(kept, "kept.json could not be read and is left as it was.");
        for (const QString& path : {again, newer, kept}) queue.writeAgain(path);
        queue.flush();
        EXPECT_EQ(readBytes(again), "failed") << inBackground;
        EXPECT_EQ(readBytes(newer), "newer") << inBackground;
        EXPECT_FALSE(QFile::exists(kept)) << inBackground;

        QFile::remove(again);   // written once; the way out does not write it again
        ASSERT_TRUE(QDir().mkpath(lost));   // a folder in its place: the write cannot land
        testing::internal::CaptureStderr();
        queue.finish();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(QFile::exists(again)) << inBackground;
        EXPECT_NE(said.find("Could not save " + lost.toStdString() + ": "), std::string::npos) << said;
        EXPECT_NE(said.find("kept.json could not be read"), std::string::npos) << said;
        EXPECT_EQ(said.find("newer.json"), std::string::npos) << said;
    }
}

}  // namespace
