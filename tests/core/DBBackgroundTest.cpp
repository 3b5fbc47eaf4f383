/*
 * Exercises writing and loading that happen behind the caller, first on the queue alone and then
 * through the store built on it. The queue tests hold its thread on a semaphore, so that the order
 * and the replacing of pending snapshots can be seen. The store tests wait for the load to finish
 * before they change anything, and flush or destroy the store before they read its files directly.
 * Marks tie a reported outcome to the writes queued after them.
 */
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/FileQueue.h"
#include "core/support/FileBytes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace nubo;

namespace {

using nubo::test::readBytes;
using nubo::test::writeBytes;

QStringList keysOf(const QList<Clip>& clips) {
    QStringList keys;
    for (const Clip& clip : clips) keys << clip.key;
    return keys;
}

QByteArray clipsJson(const QList<Clip>& clips) {
    QJsonArray array;
    for (const Clip& clip : clips) array.append(toJson(clip));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Keeps processing events while it waits and gives false after ten seconds, so callers assert on
// it before they touch the store.
bool waitLoaded(DB& db) { return QTest::qWaitFor([&] { return db.isLoaded(); }, 10000); }

TEST(FileQueue, WritesOffTheCallerInOrderAndOnlyTheNewestPendingSnapshot) {
    QTemporaryDir dir;
    FileQueue queue(true);
    // Starts with nothing to acquire, so the first snapshot blocks until release().
    QSemaphore gate;
    std::atomic<bool> offMain{true};
    QStringList encoded;   // touched by the queue's thread only, read after flush()
    const auto snapshot = [&](const QByteArray& bytes, bool wait = false) {
        // `bytes` and `wait` are copied because the lambda runs after snapshot() has returned. The
        // rest is held by reference, so flush() has to come before these locals go.
        return [&, bytes, wait] {
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) offMain = false;
            if (wait) gate.acquire();
            encoded << QString::fromLatin1(bytes);
            return bytes;
        };
    };
    const QString a = dir.filePath("a.json"), b = dir.filePath("b.json");
    queue.write(a, snapshot("a1", true));   // holds the thread while the rest queue up
    // Lets the thread take a1 first. Were a1 still pending, a2 would replace it and "a1" would be
    // missing from `encoded`.
    QTest::qWait(20);
    queue.write(a, snapshot("a2"));
    queue.write(b, snapshot("b1"));
    queue.write(a, snapshot("a3"));         // replaces a2, after b1
    // Must come before flush(), which would otherwise wait for a thread that is itself waiting at
    // the gate.
    gate.release();
    queue.flush();
    EXPECT_TRUE(offMain);
    // a2 was never even encoded, and a3 went to the end of the queue instead of taking a2's place
    // ahead of b1.
    EXPECT_EQ(encoded, (QStringList{"a1", "b1", "a3"}));
    EXPECT_EQ(readBytes(a), "a3");
    EXPECT_EQ(readBytes(b), "b1");
}

TEST(FileQueue, ReportsTheOutcomeOfWhatWasQueuedSinceAMark) {
    QTemporaryDir dir;
    FileQueue queue(true);
    QSignalSpy failed(&queue, &FileQueue::writeFailed);
    // Nothing creates the folder "missing", so each write to `bad` fails.
    const QString good = dir.filePath("good.json"), bad = dir.filePath("missing/bad.json");
    queue.write(bad, [] { return QByteArray("x"); });
    const FileQueue::Mark mark = queue.mark();
    // Being optional, it tells "not called yet" from the empty string that stands for success.
    std::optional<QString> outcome;
    queue.write(good, [] { return QByteArray("ok"); });
    queue.whenWritten(mark, &queue, [&](const QString& failure) { outcome = failure; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    EXPECT_EQ(*outcome, "");   // the earlier failure is not this change's
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][0].toString(), bad);
    EXPECT_FALSE(failed[0][1].toString().isEmpty());

    outcome.reset();
    // The failing write comes after this mark, so the same callback now has to carry a reason.
    const FileQueue::Mark second = queue.mark();
    queue.write(bad, [] { return QByteArray("y"); });
    queue.whenWritten(second, &queue, [&](const QString& failure) { outcome = failure; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    EXPECT_FALSE(outcome->isEmpty());
}

class DBBackgroundTest : public ::testing::Test {
protected:
    QString data() const { return folder.path() + "/data"; }
    QTemporaryDir folder;
    // As a fixture member it outlives the stores made in the test bodies, which use it until they
    // are destroyed.
    Defaults defaults;   // in memory
};

TEST_F(DBBackgroundTest, LoadsBehindTheCallerAndRefusesChangesUntilReady) {
    writeBytes(data() + "/clips.json", clipsJson({Clip{.key = "/a", .text = "a"}, Clip{.key = "/b", .text = "b"}}));
    DB db(defaults, data(), DB::Loading::Background);
    QSignalSpy loaded(&db, &DB::loadedChanged);
    EXPECT_FALSE(db.isLoaded());
    EXPECT_TRUE(db.clips().isEmpty());
    db.setClips({Clip{.key = "/early", .text = "x"}});   // would replace a file not read yet
    ASSERT_TRUE(waitLoaded(db));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(keysOf(db.clips()), (QStringList{"/a", "/b"}));

    // A change, then a reload of the same folder: the reload reads what the change wrote.
    db.setClips({Clip{.key = "/c", .text = "c"}});
    // Alice has a folder of her own, so /c stays in the first folder's clips.json, as the last
    // check confirms.
    db.activateProfile("alice");
    EXPECT_FALSE(db.isLoaded());
    EXPECT_TRUE(db.clips().isEmpty());   // nothing of the last profile shows while the next loads
    ASSERT_TRUE(waitLoaded(db));
    db.setClips({Clip{.key = "/mine", .text = "m"}});
    // Activating the current profile again loads it anew, and /mine must come back although its
    // write was queued only just before.
    db.activateProfile("alice");
    ASSERT_TRUE(waitLoaded(db));
    EXPECT_EQ(keysOf(db.clips()), QStringList{"/mine"});
    db.flush();
    EXPECT_TRUE(readBytes(data() + "/clips.json").contains("/c"));
}

TEST_F(DBBackgroundTest, AFailedWriteIsReportedWithItsFileAndReason) {
    for (const auto loading : {DB::Loading::Blocking, DB::Loading::Background}) {
        QTemporaryDir dir;
        const QString profile = dir.path() + "/data";
        DB db(defaults, profile, loading);
        ASSERT_TRUE(waitLoaded(db));
        QSignalSpy failed(&db, &DB::writeFailed);
        // The folder is gone and a file stands in its place: no write can land.
        db.flush();
        // The flush above lets the first start's own files land. Writes still pending here would
        // fail too and raise the count of one expected below.
        QDir(profile).removeRecursively();
        writeBytes(profile, "not a folder");

        // Taken before the change, so that the change's write falls under it.
        const FileQueue::Mark mark = db.writeMark();
        std::optional<QString> outcome;
        db.setClips({Clip{.key = "/x", .text = "x"}});
        db.whenWritten(mark, &db, [&](const QString& failure) { outcome = failure; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
        EXPECT_FALSE(outcome->isEmpty());
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed[0][0].toString(), "clips.json");
        EXPECT_EQ(DB::saveFailedMessage(*outcome), "Could not save shortcuts: " + *outcome);
    }
}

TEST_F(DBBackgroundTest, DestroyingTheStoreLandsPendingWrites) {
    // 5000 texts of 200 characters make a million characters to encode, and the scope below ends
    // right after they are handed over.
    QList<Clip> many;
    for (int i = 0; i < 5000; ++i) many << Clip{.key = QString("/k%1").arg(i), .text = QString(200, 'x')};
    {
        DB db(defaults, data(), DB::Loading::Background);
        ASSERT_TRUE(waitLoaded(db));
        db.setClips(many);
    }
    EXPECT_EQ(QJsonDocument::fromJson(readBytes(data() + "/clips.json")).array().size(), 5000);
}

}  // namespace
