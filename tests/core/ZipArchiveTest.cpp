/*
 * Checks writing zip archives, unpacking them under limits, and finding a folder by a file in it.
 * An archive gathers entries through the add calls and appears at its path only on commit();
 * unpack judges the entry list before it writes, then checks the real data as it goes. Failures
 * carry a code that tells a bad archive, an exceeded limit and a local problem apart. The tests
 * work in temporary folders and look at what is left on disk as well as at the result. The last
 * one kills a child process in the middle of a write.
 */
#include "core/ZipArchive.h"

#include "core/DB.h"
#include "core/Defaults.h"
#include "core/support/KilledChild.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include "support/ZipFixtures.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>

using namespace nubo;
using nubo::test::writeZip;

using nubo::test::readFile;
using nubo::test::writeFile;

namespace {

// Rewrites every uncompressed size in the zip's headers to `size`: the data
// then inflates to far more than the archive claims.
void lieAboutSizes(const QString& path, quint32 size) {
    QFile file(path);
    // An ASSERT returns from the function it is in, which is why this helper returns void.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray data = file.readAll();
    auto put = [&](qsizetype at) { qToLittleEndian(size, data.data() + at); };
    // Looks for header signatures at each byte offset. The uncompressed size sits 22 bytes into a
    // local header and 24 bytes into a central directory one, so both copies agree on the false
    // size.
    for (qsizetype i = 0; i + 4 <= data.size(); ++i) {
        if (data.mid(i, 4) == QByteArray("PK\x03\x04", 4)) put(i + 22);
        if (data.mid(i, 4) == QByteArray("PK\x01\x02", 4)) put(i + 24);
    }
    // readAll left the position at the end, so writing without the seek would append a second
    // copy. The length is unchanged, and the write covers the old contents exactly.
    file.seek(0);
    file.write(data);
}

QStringList filesUnder(const QString& root) {
    QStringList found;
    // Hidden and System bring in dot files, pipes and dangling links, so leftovers of those kinds
    // are seen too. Folders are not listed, and a root that does not exist gives an empty list.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) found.append(QDir(root).relativeFilePath(it.next()));
    // QDirIterator promises no order, so the names are sorted for comparison.
    found.sort();
    return found;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    // Each test gets its own folder, removed with everything in it when the fixture is destroyed.
    QTemporaryDir temp;
    QString path(const QString& name) const { return QDir(temp.path()).filePath(name); }
};

}  // namespace

TEST_F(ZipArchiveTest, WritesTreesAndDataThatUnpackToTheSameFiles) {
    writeFile(path("src/b.txt"), "B");
    writeFile(path("src/a/deep.png"), QByteArray(10'000, 'x'));
    ASSERT_EQ(::symlink("/etc/passwd", QFile::encodeName(path("src/passwd")).constData()), 0);
    const QString zip = path("out.zip");
    {
        ZipArchive archive(zip);
        ASSERT_TRUE(archive.isOpen());
        // The folder's contents go directly under "top": src/b.txt becomes top/b.txt, with no
        // "src" level between.
        ASSERT_TRUE(archive.addPath(path("src"), "top", ZipArchive::Links::skip));
        ASSERT_TRUE(archive.addData("top/list.json", "[]"));
        ASSERT_TRUE(archive.addFile("top/stored.png", path("src/a/deep.png"), ZipArchive::Compression::store));
        EXPECT_FALSE(QFile::exists(zip)) << "the archive appears only when committed";
        ASSERT_TRUE(archive.commit());
    }
    // Listing hidden entries too shows that no temporary file of the writer stays beside the
    // archive.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"out.zip", "src"}));
    struct stat mode {};
    ASSERT_EQ(::stat(QFile::encodeName(zip).constData(), &mode), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(mode.st_mode & 0777, 0600u);
    int error = 0;
    zip_t* raw = zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(raw, nullptr);
    // Opened with libzip directly, since the compression method cannot be seen from the unpacked
    // files. The same picture is in the archive twice: stored as asked through addFile, deflated
    // through addPath.
    zip_stat_t stat;
    ASSERT_EQ(zip_stat(raw, "top/stored.png", 0, &stat), 0);
    EXPECT_EQ(stat.comp_method, ZIP_CM_STORE);
    ASSERT_EQ(zip_stat(raw, "top/a/deep.png", 0, &stat), 0);
    EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
    EXPECT_LT(zip_name_locate(raw, "top/passwd", 0), 0) << "links are not archived";
    // Closes the archive without writing anything back.
    zip_discard(raw);

    ASSERT_TRUE(ZipArchive::unpack(zip, path("in")));
    EXPECT_EQ(filesUnder(path("in")), (QStringList{"top/a/deep.png", "top/b.txt", "top/list.json", "top/stored.png"}));
    EXPECT_EQ(readFile(path("in/top/a/deep.png")), QByteArray(10'000, 'x'));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path("in/top/a")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ZipArchiveTest, AnArchiveThatCannotBeWrittenLeavesNoFile) {
    ZipArchive missingFolder(path("no/such/folder/a.zip"));
    // The failure may come from either step: if addData already refuses, commit is not called, and
    // the test accepts both.
    EXPECT_FALSE(missingFolder.addData("a", "x") && missingFolder.commit());
    EXPECT_FALSE(QFile::exists(path("no/such/folder/a.zip")));

    writeFile(path("taken.zip"), "old");
    // Exclusive mode refuses a path that is already taken, and the file there must keep its
    // contents.
    ZipArchive exclusive(path("taken.zip"), ZipArchive::Mode::exclusive);
    EXPECT_FALSE(exclusive.isOpen());
    EXPECT_FALSE(exclusive.errorString().isEmpty());
    EXPECT_EQ(readFile(path("taken.zip")), "old");

    ZipArchive vanished(path("v.zip"));
    writeFile(path("gone.png"), "x");
    // addFile succeeds here, yet commit fails once the source is gone: the contents are read at
    // commit, so a source file has to stay in place until then.
    ASSERT_TRUE(vanished.addFile("gone.png", path("gone.png")));
    QFile::remove(path("gone.png"));
    EXPECT_FALSE(vanished.commit());
    EXPECT_FALSE(vanished.errorString().isEmpty());
    EXPECT_FALSE(QFile::exists(path("v.zip")));
    // Nor anything hidden beside it.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"taken.zip"});
}

TEST_F(ZipArchiveTest, HostileArchivesAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> entries;
        ZipLimits limits;
        int code = ZipArchive::invalidArchive;
        bool lie = false;
    };
    // In the cases about paths and file kinds a harmless p/a.txt comes first, so unpacking entry
    // by entry would leave it behind and fail the test. The bomb is 4 MiB of zeros against a ratio
    // floor of 1 MiB. The lying archive claims 2 bytes in all, well under its limit of 4096, so
    // the headers pass and only the data gives it away.
    const Case cases[] = {
        {"climbs out", {{"p/a.txt", "a"}, {"p/../../evil.txt", "x"}}},
        {"absolute", {{"p/a.txt", "a"}, {"/tmp/evil.txt", "x"}}},
        {"backslash", {{"p/a.txt", "a"}, {"p\\..\\evil.txt", "x"}}},
        {"drive letter", {{"p/a.txt", "a"}, {"C:evil.txt", "x"}}},
        {"link", {{"p/a.txt", "a"}, {"p/Media/out.png@link", "/etc/passwd"}}},
        {"special file", {{"p/a.txt", "a"}, {"p/pipe@fifo", ""}}},
        {"file and folder", {{"p/a", "x"}, {"p/a/b.txt", "y"}}},
        {"too many entries", {{"p/a", "a"}, {"p/b", "b"}, {"p/c", "c"}}, {.entries = 2}, ZipArchive::overLimit},
        {"too many bytes", {{"p/a", QByteArray(4096, 'a')}}, {.bytes = 1024}, ZipArchive::overLimit},
        {"a bomb", {{"p/a", QByteArray(4 << 20, '\0')}}, {.ratioFloor = 1 << 20}, ZipArchive::overLimit},
        // Headers that claim one byte each, while the data inflates to 8 KiB.
        {"lying sizes", {{"p/a", QByteArray(8192, 'a')}, {"p/b", QByteArray(8192, 'b')}}, {.bytes = 4096},
         ZipArchive::invalidArchive, true},
    };
    for (const Case& c : cases) {
        const QString zip = path("hostile.zip");
        writeZip(zip, c.entries);
        if (c.lie) lieAboutSizes(zip, 1);
        const QString target = path("target");
        const Result<bool> result = ZipArchive::unpack(zip, target, c.limits);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.failure().code, c.code) << c.name << ": " << result.error().toStdString();
        // An archive refused by its headers must leave no file. The lying one is found out during
        // writing, so a single file may remain, but the second entry must not be reached.
        const QStringList written = filesUnder(target);
        EXPECT_TRUE(c.lie || written.isEmpty()) << c.name;
        EXPECT_LE(written.size(), 1) << c.name;   // the lying entry stops at its claimed size
        // From the target, "p/../../evil.txt" goes up past "p" and past the target itself, which
        // lands here in the temporary folder.
        EXPECT_FALSE(QFile::exists(path("evil.txt"))) << c.name;
        EXPECT_FALSE(QFile::exists("/tmp/evil.txt")) << c.name;
        // The next case uses the same target, and leftovers would be counted against it.
        QDir(target).removeRecursively();
    }
    EXPECT_EQ(ZipArchive::unpack(path("missing.zip"), path("target")).failure().code, ZipArchive::invalidArchive);
    writeFile(path("text.zip"), "not a zip");
    EXPECT_EQ(ZipArchive::unpack(path("text.zip"), path("target")).failure().code, ZipArchive::invalidArchive);
}

// A restore on a full disk said "0 MB are needed" for anything under a
// megabyte: what is needed is rounded up, in KB below a megabyte.
TEST_F(ZipArchiveTest, TheSpaceAnArchiveNeedsIsNeverSaidAsLess) {
    struct Case {
        qint64 bytes;
        const char* needed;
    };
    // One byte over 300 KB is said as 301 KB. One byte under 1 MiB rounds up to 1024 KB, which is
    // given as "1 MB", and one byte over it as "2 MB".
    const Case cases[] = {
        {1, "1 KB"}, {300 * 1024, "300 KB"}, {300 * 1024 + 1, "301 KB"}, {(1 << 20) - 1, "1 MB"}, {(1 << 20) + 1, "2 MB"},
    };
    ZipLimits full;
    // Stands in for asking the disk, so each archive fails for lack of space whatever the machine
    // has free.
    full.freeSpace = [](const QString&) { return qint64(0); };
    for (const Case& c : cases) {
        const QString zip = path("restore.zip");
        // A run of one letter packs far smaller than `bytes`, so the expected text also shows that
        // the unpacked size is what counts.
        writeZip(zip, {{"p/a", QByteArray(c.bytes, 'a')}});
        const Result<bool> result = ZipArchive::unpack(zip, path("target"), full);
        ASSERT_FALSE(result.ok()) << c.needed;
        EXPECT_EQ(result.failure().code, ZipArchive::localError);
        EXPECT_EQ(result.error(), QString("Not enough free disk space: %1 are needed.").arg(c.needed));
        EXPECT_TRUE(filesUnder(path("target")).isEmpty()) << c.needed;
        QDir(path("target")).removeRecursively();
    }
}

TEST_F(ZipArchiveTest, SkipsMetadataOfOtherSystemsAndFailsOnAWriteError) {
    const QString zip = path("mac.zip");
    writeZip(zip, {{"p/a.txt", "a"}, {"__MACOSX/p/._a.txt", "meta"}, {"p/._a.txt", "meta"}});
    ASSERT_TRUE(ZipArchive::unpack(zip, path("out")));
    EXPECT_EQ(filesUnder(path("out")), QStringList{"p/a.txt"});

    // The archive needs "p" as a folder for p/a.txt, but a file has that name. The archive itself
    // is sound, so the code is localError and not invalidArchive.
    writeFile(path("blocked/p"), "a file where the archive wants a folder");
    const Result<bool> result = ZipArchive::unpack(zip, path("blocked"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().code, ZipArchive::localError);
    EXPECT_FALSE(result.error().isEmpty());
}

TEST_F(ZipArchiveTest, FindsTheFirstFolderHoldingAFileInPreOrderByName) {
    // Written in another order than by name, so creation order cannot give the right answer by
    // chance. "a" holds no clips.json itself, but its subfolder is searched before "b", although
    // b/clips.json lies less deep.
    writeFile(path("root/b/clips.json"), "");
    writeFile(path("root/a/deeper/clips.json"), "");
    writeFile(path("root/c/clips.json"), "");
    EXPECT_EQ(ZipArchive::firstFolderWith(path("root"), "clips.json"), path("root/a/deeper"));
    EXPECT_EQ(ZipArchive::firstFolderWith(path("root"), "none.json"), std::nullopt);
}

// An archive of the media (a batch of attachments) killed while it is written
// leaves nothing at its path, nor anything hidden after the next start, and a
// start never takes what a running one holds. It is written in a child process,
// ended with SIGKILL while it waits for the rest of a file read from a pipe.
TEST(ZipArchiveKilled, AnArchiveKilledWhileWrittenLeavesNothingAfterTheNextStart) {
    static const char childMarker[] = "NUBO_TEST_KILLED_ZIP";
    // The test runs twice: the parent starts this same test in a child process, and there childJob
    // hands over the archive's path and the pipe's. The child's branch ends with a return, so it
    // never starts a child of its own.
    if (const auto job = nubo::test::childJob(childMarker)) {
        ZipArchive archive(job->value(0), ZipArchive::Mode::exclusive);
        archive.addData("top/a.txt", "a");
        archive.addFile("top/b.mov", job->value(1), ZipArchive::Compression::store);
        archive.commit();   // reads the pipe until killed
        return;
    }
    QTemporaryDir data;
    const QString media = QDir(data.path()).filePath(DB::attachmentsFolder);
    // Counts hidden entries too, since an unfinished archive could lie there under a hidden name.
    const auto left = [&] { return QDir(media).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    // Opens the database on the same data folder and closes it again at the end of the lambda, as
    // one start of the program.
    const auto start = [&] {
        Defaults defaults;   // in memory
        DB db(defaults, data.path());
    };
    ASSERT_TRUE(QDir().mkpath(media));
    const QString pipe = QDir(data.path()).filePath("pipe");
    // The pipe has to exist before the child starts and opens it as a source file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zip = QDir(media).filePath("Batch.zip");

    QProcess child;
    nubo::test::startChild(child, childMarker, {zip, pipe}, "ZipArchiveKilled.*");
    const int writer = nubo::test::pipeWriter(pipe);
    ASSERT_GE(writer, 0);
    // Declared after the check, so it never closes an invalid descriptor, and it closes the pipe
    // on each way out from here.
    const auto closing = qScopeGuard([writer] { ::close(writer); });
    // Gives the child part of the file. While this end stays open the child sees no end of file
    // and waits in commit(), so the kill finds the archive half written.
    ASSERT_TRUE(nubo::test::feed(writer, QByteArray(3000, 'v')));
    nubo::test::expectAKillLeavesNothing(child, zip, left, start);
}
