#include "marketplace/SharePackageFolder.h"

#include "core/support/FileBytes.h"
#include "core/support/KilledChild.h"
#include "support/TestTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace nubo;
using nubo::test::writeBytes;

namespace {

QStringList shareFolders(const QString& temporary) {
    return QDir(temporary).entryList({"nubo-share-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// A "Save package as…" killed while its package waits leaves the package in
// the temporary folder; a start removes it then, never while its process runs.
// The share folder lives in a child process, ended with SIGKILL.
TEST(SharePackageFolder, WhatAKilledProcessLeftGoesAtTheNextStartNeverWhileItRuns) {
    static const char childMarker[] = "NUBO_TEST_KILLED_SHARE";
    if (const auto job = test::childJob(childMarker)) {
        qputenv("TMPDIR", QFile::encodeName(job->value(0)));
        SharePackageFolder folder;
        const QString package = QDir(folder.path()).filePath("Shortcuts.nubo-share");
        writeBytes(package, QByteArray(100'000, 'p'));
        folder.offer(package);
        test::waitFor([] { return false; }, 600'000);
        return;
    }
    QTemporaryDir temporary;
    QProcess child;
    test::startChild(child, childMarker, {temporary.path()}, "SharePackageFolder.WhatAKilled*");
    const auto closing = qScopeGuard([&] {
        child.kill();
        child.waitForFinished();
    });
    ASSERT_TRUE(test::waitFor([&] {
        const QStringList made = shareFolders(temporary.path());
        return made.size() == 1 &&
               QFileInfo(QDir(temporary.filePath(made[0])).filePath("Shortcuts.nubo-share")).size() == 100'000;
    }, 30'000));
    const QStringList running = shareFolders(temporary.path());
    SharePackageFolder::removeAbandoned(temporary.path());
    EXPECT_EQ(shareFolders(temporary.path()), running);

    child.kill();
    ASSERT_TRUE(child.waitForFinished(test::scaledMs(10'000)));
    SharePackageFolder::removeAbandoned(temporary.path());
    EXPECT_EQ(shareFolders(temporary.path()), QStringList());
}

// A start killed while it removes a large abandoned folder leaves that folder
// with its lock file, and the next start finishes it. The lock file comes
// first in the folder's listing, where a removal in listing order reaches it
// first; the folder's parts come after it, and how many are left shows how far
// the sweep went.
TEST(SharePackageFolder, ASweepKilledMidwayIsFinishedByTheNextStart) {
    static const char childMarker[] = "NUBO_TEST_KILLED_SWEEP";
    if (const auto job = test::childJob(childMarker)) {
        SharePackageFolder::removeAbandoned(job->value(0));
        test::waitFor([] { return false; }, 600'000);
        return;
    }
    constexpr int partCount = 6;
    constexpr int filesPerPart = 3000;
    QTemporaryDir temporary;
    const QDir folder(temporary.filePath("nubo-share-K1lled"));
    writeBytes(folder.filePath(".lock"), "");
    const auto listing = [&] {
        return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    };
    for (int made = 0; listing().mid(listing().indexOf(".lock") + 1).size() < partCount; ++made) {
        ASSERT_LT(made, 1000);
        ASSERT_TRUE(folder.mkdir(QStringLiteral("part-%1").arg(made)));
    }
    const QStringList all = listing();
    for (const QString& before : all.mid(0, all.indexOf(".lock"))) ASSERT_TRUE(folder.rmdir(before));
    const QStringList parts = all.mid(all.indexOf(".lock") + 1);
    for (const QString& part : parts)
        for (int i = 0; i < filesPerPart; ++i) writeBytes(folder.filePath(QStringLiteral("%1/%2").arg(part).arg(i)), "");
    const auto partsLeft = [&] {
        return std::count_if(parts.cbegin(), parts.cend(), [&](const QString& part) { return folder.exists(part); });
    };

    QProcess child;
    test::startChild(child, childMarker, {temporary.path()}, "SharePackageFolder.ASweepKilled*");
    const auto closing = qScopeGuard([&] {
        child.kill();
        child.waitForFinished();
    });
    ASSERT_TRUE(test::waitFor([&] { return partsLeft() < partCount; }, 30'000));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(test::scaledMs(10'000)));
    ASSERT_GT(partsLeft(), 0) << "the sweep ended before the kill";

    SharePackageFolder::removeAbandoned(temporary.path());
    EXPECT_FALSE(folder.exists()) << listing().join(",").toStdString();
}

// Only folders of our exact name whose lock file nobody holds go; nothing is
// reached through a link.
TEST(SharePackageFolder, OnlyOurUnheldFoldersGo) {
    QTemporaryDir temporary;
    QTemporaryDir elsewhere;
    const auto at = [&](const QString& name) { return temporary.filePath(name); };
    const auto made = [&](const QString& folder) {
        writeBytes(QDir(folder).filePath("Shortcuts.nubo-share"), "package");
        writeBytes(QDir(folder).filePath(".lock"), "");
    };
    made(at("nubo-share-Ab12Cd"));
    made(at("nubo-share-He1dXx"));
    made(at("nubo-share-Ab12Cde"));
    made(at("nubo-share-Ab_2Cd"));
    made(at("other-share-Ab12Cd"));
    made(elsewhere.filePath("away"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("away"), at("nubo-share-L1nked")));
    writeBytes(at("nubo-share-N0Lock/Shortcuts.nubo-share"), "being made, or made before locks");
    writeBytes(at("nubo-share-LockLk/Shortcuts.nubo-share"), "package");
    ASSERT_TRUE(QFile::link(elsewhere.filePath("away/.lock"), at("nubo-share-LockLk/.lock")));
    writeBytes(at("nubo-share-F1leXx"), "a file");
    const int held = ::open(QFile::encodeName(at("nubo-share-He1dXx/.lock")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const auto closing = qScopeGuard([held] { ::close(held); });
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    SharePackageFolder::removeAbandoned(temporary.path());
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"nubo-share-Ab12Cde", "nubo-share-Ab_2Cd", "nubo-share-F1leXx", "nubo-share-He1dXx",
                           "nubo-share-L1nked", "nubo-share-LockLk", "nubo-share-N0Lock", "other-share-Ab12Cd"}));
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("away/Shortcuts.nubo-share")));
}

}  // namespace
