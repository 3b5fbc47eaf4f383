#include "core/AtomicFile.h"
#include "core/RunningWrite.h"
#include "core/support/EndlessSource.h"
#include "support/TestTime.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
