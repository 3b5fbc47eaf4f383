#include "core/DB.h"
#include "core/Defaults.h"
#include "transfer/ProfileBackup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <zip.h>

using namespace nubo;

namespace {

void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A zip with the given entries; a name ending in "@link" becomes a symbolic link.
void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [rawName, data] : entries) {
        const bool link = rawName.endsWith("@link");
        const QByteArray name = (link ? rawName.chopped(5) : rawName).toUtf8();
        void* copy = std::malloc(size_t(data.size()) + 1);   // libzip frees it with free()
        std::memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(data.size()), 1);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name.constData();
        if (link) zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

class ProfileBackupTest : public ::testing::Test {
protected:
    QTemporaryDir temp;   // TMPDIR for the restore folders
    QTemporaryDir folder;
    Defaults defaults;
    DB db{defaults, folder.path()};
    QString notice;
    ProfileBackup backup{db, [this](const QString& text) { notice = text; }};

    void SetUp() override { qputenv("TMPDIR", temp.path().toUtf8()); }
    void TearDown() override { qunsetenv("TMPDIR"); }

    QString media() const { return QDir(db.dir()).filePath("Attachments"); }
    QStringList restoreFolders() const { return QDir(temp.path()).entryList({"WexaRestore-*"}, QDir::Dirs); }
};

}  // namespace

TEST_F(ProfileBackupTest, RestoresShortcutsMediaAndCollectionsFromItsOwnBackup) {
    writeFile(QDir(media()).filePath("logo.png"), "LOGO");
    Clip saved{.key = "/logo", .name = "Logo", .text = "", .group = "Work",
               .files = {"/home/other/Profiles/x/Attachments/logo.png"}};
    db.setClips({saved});
    db.setCollections({"Work", "Backed up"});
    const QString zip = QDir(temp.path()).filePath(ProfileBackup::suggestedFileName("anna"));
    EXPECT_EQ(QFileInfo(zip).fileName(), "Wexa-Backup-anna.zip");
    bool written = false;
    backup.exportProfileBackup(zip, [&] { written = true; });
    EXPECT_EQ(notice, QString::fromUtf8("Creating your backup\u2026"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return written; }, 10'000));
    EXPECT_EQ(notice, "Backup saved to Wexa-Backup-anna.zip");

    // Another profile: its shortcuts go, its other media stay, a same-named file is replaced.
    QTemporaryDir otherFolder;
    DB other(defaults, otherFolder.path());
    other.setClips({Clip{.key = "/old", .name = "Old"}});
    other.setCollections({"Mine"});
    const QString otherMedia = QDir(other.dir()).filePath("Attachments");
    writeFile(QDir(otherMedia).filePath("logo.png"), "STALE");
    writeFile(QDir(otherMedia).filePath("keep.png"), "KEEP");
    ProfileBackup restore(other, [this](const QString& text) { notice = text; });

    ASSERT_TRUE(restore.importProfileBackup(zip));
    EXPECT_EQ(notice, "Restored 1 shortcuts and media from backup.");
    ASSERT_EQ(other.clips().size(), 1);
    EXPECT_EQ(other.clips()[0].id, saved.id);
    EXPECT_EQ(other.clips()[0].files, QStringList{QDir(otherMedia).filePath("logo.png")});
    EXPECT_EQ(readFile(QDir(otherMedia).filePath("logo.png")), "LOGO");
    EXPECT_EQ(readFile(QDir(otherMedia).filePath("keep.png")), "KEEP");
    EXPECT_EQ(other.collections(), (QStringList{"Work", "Backed up"}));
    EXPECT_TRUE(restoreFolders().isEmpty());
    EXPECT_TRUE(QDir(other.dir()).entryList({".restore-previous-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

TEST_F(ProfileBackupTest, FindsClipsInANestedFolderAndKeepsCollectionsWithoutTheirFile) {
    db.setCollections({"Mine"});
    const QString zip = QDir(temp.path()).filePath("nested.zip");
    writeZip(zip, {{"top/readme.txt", "hi"},
                   {"top/a/clips.json", R"([{"id":"7D1C3C7E-6F0B-4B47-9E57-3B1F1C2D9A10","key":"/n","name":"N","text":"t","group":"Personal","files":[]}])"},
                   {"top/b/clips.json", "[]"}});
    ASSERT_TRUE(backup.importProfileBackup(zip));
    ASSERT_EQ(db.clips().size(), 1);
    EXPECT_EQ(db.clips()[0].key, "/n");
    EXPECT_EQ(db.collections(), QStringList{"Mine"});
}

TEST_F(ProfileBackupTest, RefusesHostileOrForeignArchivesWithoutTouchingTheProfile) {
    const QByteArray clips = "[]";
    const QList<std::pair<const char*, QList<std::pair<QString, QByteArray>>>> cases = {
        {"climbs out", {{"p/clips.json", clips}, {"p/../../evil.txt", "x"}}},
        {"absolute", {{"p/clips.json", clips}, {"/tmp/evil.txt", "x"}}},
        {"link", {{"p/clips.json", clips}, {"p/Attachments/out.png@link", "/etc/passwd"}}},
        {"unrelated files", {{"photos/a.txt", "x"}}},
        {"clips that do not decode", {{"p/clips.json", "{\"not\":\"a list\"}"}}},
    };
    db.setClips({Clip{.key = "/mine"}});
    for (const auto& [name, entries] : cases) {
        const QString zip = QDir(temp.path()).filePath("hostile.zip");
        writeZip(zip, entries);
        notice.clear();
        EXPECT_FALSE(backup.importProfileBackup(zip)) << name;
        EXPECT_EQ(notice, ProfileBackup::notValidBackup) << name;
        EXPECT_EQ(db.clips().size(), 1) << name;
        EXPECT_TRUE(restoreFolders().isEmpty()) << name;
        EXPECT_FALSE(QFile::exists(QDir(temp.path()).filePath("evil.txt"))) << name;
    }
    EXPECT_FALSE(backup.importProfileBackup(QDir(temp.path()).filePath("missing.zip")));
    EXPECT_EQ(notice, ProfileBackup::notValidBackup);
}

TEST_F(ProfileBackupTest, ReportsAnArchiveThatCannotBeWritten) {
    bool written = false;
    backup.exportProfileBackup(QDir(temp.path()).filePath("no/such/folder/b.zip"), [&] { written = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return written; }, 10'000));
    EXPECT_TRUE(notice.startsWith("Backup failed: ")) << notice.toStdString();
}
