#include "core/AtomicFile.h"

#include "core/support/FileBytes.h"
#include "core/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace nubo;
using nubo::test::readBytes;
using nubo::test::fileMode;
using nubo::test::writeBytes;

// Small files sit in QSaveFile's buffer until commit(): a full disk used to
// leave them empty (or cut at a block) while the write said it succeeded.
TEST(AtomicFile, AWriteTheDiskCannotHoldFailsWithTheSystemsReasonAndKeepsTheOldFile) {
    struct Case { qsizetype size; rlim_t room; };
    const Case cases[] = {{100, 0}, {100, 60}, {15'000, 4096}, {40'000, 4096}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("collection-definitions.json");
        writeBytes(path, "[\"old\"]");
        QString reason;
        bool written = true;
        {
            test::FileSizeLimit full(c.room);
            written = AtomicFile::write(path, QByteArray(c.size, 'x'), &reason);
        }
        EXPECT_FALSE(written) << c.size;
        EXPECT_EQ(readBytes(path), "[\"old\"]") << c.size;
        EXPECT_EQ(reason, qt_error_string(EFBIG)) << c.size;   // never "Writing canceled by application"
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"collection-definitions.json"}) << c.size;
    }
}

TEST(AtomicFile, WritesWholeFilesForTheOwnerOnly) {
    QTemporaryDir dir;
    const QString fresh = dir.filePath("fresh.json");
    ASSERT_TRUE(AtomicFile::write(fresh, "{}"));
    EXPECT_EQ(fileMode(fresh), 0600u);

    const QString older = dir.filePath("older.json");
    writeBytes(older, "[]");
    ASSERT_EQ(chmod(QFile::encodeName(older).constData(), 0644), 0);
    ASSERT_TRUE(AtomicFile::write(older, "[1]"));
    EXPECT_EQ(readBytes(older), "[1]");
    EXPECT_EQ(fileMode(older), 0600u);

    const QString nested = dir.filePath("a/b/c");
    ASSERT_TRUE(AtomicFile::makeFolder(nested));
    for (const QString& folder : {dir.filePath("a"), dir.filePath("a/b"), nested}) EXPECT_EQ(fileMode(folder), 0700u) << folder.toStdString();

    writeBytes(dir.filePath("blocked"), "a file");
    QString reason;
    EXPECT_FALSE(AtomicFile::makeFolder(dir.filePath("blocked/inside"), &reason));
    EXPECT_TRUE(reason.contains("blocked")) << reason.toStdString();
}

TEST(AtomicFile, RestrictToOwnerTightensATreeWithoutFollowingLinks) {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString root = dir.filePath("Nubo");
    writeBytes(root + "/Profiles/p/Attachments/photo.png", "png");
    writeBytes(root + "/clips.json", "[]");
    const QString outside = elsewhere.filePath("shared.txt");
    writeBytes(outside, "not ours");
    ASSERT_TRUE(QFile::link(outside, root + "/link.txt"));
    for (const QString& folder : {root, root + "/Profiles", root + "/Profiles/p", root + "/Profiles/p/Attachments"})
        chmod(QFile::encodeName(folder).constData(), 0755);
    for (const QString& file : {root + "/clips.json", root + "/Profiles/p/Attachments/photo.png", outside})
        chmod(QFile::encodeName(file).constData(), 0644u);

    AtomicFile::restrictToOwner(root);

    EXPECT_EQ(fileMode(root), 0700u);
    EXPECT_EQ(fileMode(root + "/Profiles/p/Attachments"), 0700u);
    EXPECT_EQ(fileMode(root + "/clips.json"), 0600u);
    EXPECT_EQ(fileMode(root + "/Profiles/p/Attachments/photo.png"), 0600u);
    EXPECT_EQ(fileMode(outside), 0644u);
}

TEST(AtomicFile, TheFailureMessageNamesTheFile) {
    EXPECT_EQ(AtomicFile::notSavedMessage("defaults.json", "No space left on device"),
              "Could not save defaults.json: No space left on device. The last saved version is kept.");
}

// A mapped file reads as a copied one does, and keeps its bytes while our own
// write replaces the file.
TEST(AtomicFile, AMappedFileGivesWhatAReadGivesAndOutlivesAReplacement) {
    QTemporaryDir dir;
    const QString full = dir.filePath("clips.json");
    const QString empty = dir.filePath("empty.json");
    writeBytes(full, "[{\"key\":\"/a\"}]");
    writeBytes(empty, "");
    for (const QString& path : {full, empty, dir.filePath("missing.json"), dir.path()}) {
        const AtomicFile::Contents read = AtomicFile::read(path);
        const AtomicFile::Contents mapped = AtomicFile::map(path);
        EXPECT_EQ(mapped.state, read.state) << path.toStdString();
        EXPECT_EQ(mapped.data, read.data) << path.toStdString();
    }

    const AtomicFile::Contents mapped = AtomicFile::map(full);
    ASSERT_TRUE(AtomicFile::write(full, "[]"));
    EXPECT_EQ(mapped.data, QByteArray("[{\"key\":\"/a\"}]"));
    EXPECT_EQ(AtomicFile::map(full).data, QByteArray("[]"));
}
