#include "core/AtomicFile.h"
#include "core/RunningWrite.h"
#include "core/support/EndlessSource.h"
#include "core/support/FileBytes.h"
#include "support/TestTime.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>

using namespace nubo;

namespace {

QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

// The way out waits for a copy that ends within its bound and keeps it; one
// that does not end is stopped, leaves nothing beside its target, and is
// named on stderr.
TEST(RunningWrite, TheWayOutKeepsACopyThatEndsAndStopsOneThatDoesNot) {
    for (const bool sourceEnds : {true, false}) {
        SCOPED_TRACE(sourceEnds ? "the source ends" : "the source never ends");
        QTemporaryDir from;
        QTemporaryDir to;
        const QString source = QDir(from.path()).filePath("package.zip");
        const QString target = QDir(to.path()).filePath("saved.zip");
        auto write = std::make_shared<RunningWrite>(target);
        bool copied = false;
        {
            test::EndlessSource feeding(source);
            std::thread copying([&] {
                copied = write->run([&] { return AtomicFile::copy(source, target, nullptr, write.get()); });
            });
            // Under way once its unfinished file is there.
            ASSERT_TRUE(test::waitFor([&] { return !everythingIn(to.path()).isEmpty(); }));
            if (sourceEnds) feeding.end();
            testing::internal::CaptureStderr();
            RunningWrite::finishAll(sourceEnds ? test::scaledMs(5000) : 0, test::scaledMs(5000));
            const std::string named = testing::internal::GetCapturedStderr();
            copying.join();
            EXPECT_EQ(named.find("saved.zip") != std::string::npos, !sourceEnds) << named;
        }
        EXPECT_EQ(copied, sourceEnds);
        EXPECT_EQ(everythingIn(to.path()), sourceEnds ? QStringList{"saved.zip"} : QStringList());
    }
}

// A write the way out finds not yet started never starts, and is named.
TEST(RunningWrite, AWriteNotStartedByTheWayOutNeverStarts) {
    RunningWrite write("/nowhere/Nubo-Backup-me.zip");
    testing::internal::CaptureStderr();
    RunningWrite::finishAll(0, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Nubo-Backup-me.zip was not saved"), std::string::npos);
    bool ran = false;
    EXPECT_FALSE(write.run([&] { return ran = true; }));
    EXPECT_FALSE(ran);
}

// A step no stop reaches (the sync of a large package on a slow disk; here a
// read of the source held until the test lets it go) outlasted the quit's
// bounds, and the unfinished file stayed beside the target until the next
// start. The way out removes the files of each write it stopped that has not
// ended before it returns, and one the write notes later goes at once; the
// write, let go, takes no name. A write that ended keeps its file.
TEST(RunningWrite, TheWayOutRemovesTheFilesOfAWriteItStoppedThatHasNotEnded) {
    QTemporaryDir from;
    QTemporaryDir to;
    const QString small = from.filePath("small.zip");
    test::writeBytes(small, "zip");
    const QString kept = to.filePath("kept.zip");
    auto ended = std::make_shared<RunningWrite>(kept);
    ASSERT_TRUE(ended->run([&] { return AtomicFile::copy(small, kept, nullptr, ended.get(), AtomicFile::Existing::replace); }));

    const QString source = from.filePath("package.zip");
    test::EndlessSource coming(source, test::EndlessSource::Reads::held);
    const QString target = to.filePath("saved.zip");
    auto held = std::make_shared<RunningWrite>(target);
    bool copied = true;
    std::thread copying([&] {
        copied = held->run([&] { return AtomicFile::copy(source, target, nullptr, held.get(), AtomicFile::Existing::replace); });
    });
    const auto joining = qScopeGuard([&] {
        coming.end();
        if (copying.joinable()) copying.join();
    });
    // Past its first read: the copy has its unfinished file and waits for more.
    ASSERT_TRUE(test::waitFor([&] { return coming.holding(); }));
    EXPECT_EQ(everythingIn(to.path()).size(), 2);

    testing::internal::CaptureStderr();
    RunningWrite::finishAll(0, 0);
    const std::string named = testing::internal::GetCapturedStderr();
    EXPECT_EQ(everythingIn(to.path()), QStringList{"kept.zip"});
    EXPECT_NE(named.find("saved.zip was not saved"), std::string::npos) << named;
    EXPECT_EQ(named.find("kept.zip"), std::string::npos) << named;
    const QString late = to.filePath(".download-late00");
    test::writeBytes(late, "late");
    EXPECT_FALSE(held->addFiles({late}));
    EXPECT_FALSE(QFileInfo::exists(late));

    coming.end();   // the source ends: the stopped copy goes on, to no name
    copying.join();
    EXPECT_FALSE(copied);
    EXPECT_EQ(everythingIn(to.path()), QStringList{"kept.zip"});
}

// A rename under way as the way out gives its write up: whichever of the two
// comes first, nothing the write made is left, and a file the rename did not
// replace is not touched. One that replaced the user's file first is kept and
// saved: the old file is gone by then and the new one is whole. A write
// stopped before its rename renames nothing.
TEST(RunningWrite, ARenameUnderWayAtTheWayOutLeavesNothingOfTheWrite) {
    enum class Rename { notYet, done, refused };
    const struct {
        const char* name;
        Rename heldWhen;   // where the rename is held as the way out comes
        const char* before;   // at the target before the rename, if anything
        int outcome;
        const char* after;   // at the target once both are done, if anything
    } cases[] = {
        {"held before it renames", Rename::notYet, nullptr, ENOENT, nullptr},
        {"held once renamed", Rename::done, nullptr, ECANCELED, nullptr},
        {"held once refused: the name is taken", Rename::refused, "someone else's", EEXIST, "someone else's"},
        {"held before it replaces the user's file", Rename::notYet, "old", ENOENT, "old"},
        {"held once it replaced the user's file", Rename::done, "old", 0, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString unfinished = dir.filePath(".download-abcdef");
        const QString target = dir.filePath("saved.csv");
        test::writeBytes(unfinished, "new");
        if (c.before) test::writeBytes(target, c.before);
        auto write = std::make_shared<RunningWrite>(target);
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        auto letGo = qScopeGuard([&] { release.set_value(); });
        std::atomic<bool> renaming{false};
        int outcome = -1;
        std::thread writing([&] {
            write->run([&] {
                EXPECT_TRUE(write->addFiles({unfinished}));
                outcome = write->place(unfinished, target, [&] {
                    int error = 0;
                    if (c.heldWhen == Rename::notYet) {
                        renaming = true;
                        released.wait();
                    }
                    if (c.heldWhen == Rename::refused) error = EEXIST;
                    else if (::rename(QFile::encodeName(unfinished).constData(), QFile::encodeName(target).constData()) != 0)
                        error = errno;
                    if (c.heldWhen != Rename::notYet) {
                        renaming = true;
                        released.wait();
                    }
                    return error;
                });
                return outcome == 0;
            });
        });
        EXPECT_TRUE(test::waitFor([&] { return renaming.load(); }));
        testing::internal::CaptureStderr();
        RunningWrite::finishAll(0, 0);
        const std::string named = testing::internal::GetCapturedStderr();
        const QStringList left = c.after ? QStringList{"saved.csv"} : QStringList();
        EXPECT_EQ(everythingIn(dir.path()), left);
        EXPECT_EQ(named.find("saved.csv was not saved") == std::string::npos, c.outcome == 0) << named;

        release.set_value();
        letGo.dismiss();
        writing.join();
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(everythingIn(dir.path()), left);
        if (c.after) EXPECT_EQ(test::readBytes(target), c.after);
    }

    // Stopped before it came to the rename: the rename does not come.
    QTemporaryDir dir;
    const QString unfinished = dir.filePath(".download-ghijkl");
    test::writeBytes(unfinished, "new");
    RunningWrite stopped(dir.filePath("saved.csv"));
    testing::internal::CaptureStderr();
    RunningWrite::finishAll(0, 0);
    testing::internal::GetCapturedStderr();
    bool renamed = false;
    EXPECT_EQ(stopped.place(unfinished, dir.filePath("saved.csv"), [&] { return renamed = true, 0; }), ECANCELED);
    EXPECT_FALSE(renamed);
}
