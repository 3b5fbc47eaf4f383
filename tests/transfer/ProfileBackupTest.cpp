/*
 * Takes whole profiles through backup and restore on a real disk: archives are written, unpacked,
 * refused, interrupted and killed, and the profile's files are compared afterwards. Exports and
 * restores run in the background and report through a callback and a notice, so a test starts one
 * and waits on the event loop. A restore unpacks into a staging folder under the data folder, asks
 * the user, and then replaces the profile's contents while keeping what it replaced. Most tests
 * therefore end by checking the shortcuts, the media and that staging is empty.
 */
#include "core/AtomicFile.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/ParallelJsonArray.h"
#include "core/RunningWrite.h"
#include "core/WorkerPool.h"
#include "core/AtomicFile.h"
#include "core/support/KilledChild.h"
#include "core/support/FileBytes.h"
#include "core/support/FileSizeLimit.h"
#include "platform/support/WatchedFifo.h"
#include "support/TestTime.h"
#include "transfer/ProfileBackup.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include "support/ZipFixtures.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <zip.h>

#include <optional>
#include <string>

using namespace nubo;
using nubo::test::writeZip;

using nubo::test::readFile;
using nubo::test::writeFile;

namespace {

// The profile and the data folder are two separate temporary folders, so a staged restore can be
// told from a change to the profile. Each new notice overwrites the one before, which means a test
// sees the latest text alone.
class ProfileBackupTest : public ::testing::Test {
protected:
    QTemporaryDir temp;   // the data folder, where restores stage their backups
    QTemporaryDir folder;
    Defaults defaults;
    DB db{defaults, folder.path()};
    QString notice;
    ProfileBackup backup{db, [this](const QString& text) { notice = text; }};

    // The variable belongs to the whole process, so TearDown takes it away again to keep the tests
    // apart.
    void SetUp() override { qputenv("NUBO_DATA_DIR", temp.path().toUtf8()); }
    void TearDown() override { qunsetenv("NUBO_DATA_DIR"); }

    QString media() const { return QDir(db.dir()).filePath("Attachments"); }
    // Starts a restore, which runs in the background, and waits for its end.
    bool restore(ProfileBackup& into, const QString& zip) {
        std::optional<bool> result;
        into.importProfileBackup(zip, [&](bool restored) { result = restored; });
        EXPECT_FALSE(result.has_value()) << "the restore ran on the calling thread";
        EXPECT_EQ(notice, QString::fromUtf8("Restoring your backup\u2026"));
        EXPECT_TRUE(nubo::test::waitFor([&] { return result.has_value(); }, 20'000));
        return result.value_or(false);
    }
    bool restore(const QString& zip) { return restore(backup, zip); }
    QString stagingRoot() const { return QDir(temp.path()).filePath(".restore-staging"); }
    // Lists what is staged, hidden entries included. A missing staging folder gives an empty list,
    // so use nothingStaged to check that the folder itself is gone.
    QStringList restoreFolders() const {
        return QDir(stagingRoot()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Nothing of a restore is left, not even the empty folder they stage in.
    bool nothingStaged() const { return !QFileInfo::exists(stagingRoot()); }
};

}  // namespace

TEST_F(ProfileBackupTest, RestoresShortcutsMediaAndCollectionsFromItsOwnBackup) {
    writeFile(QDir(media()).filePath("logo.png"), "LOGO");
    // The stored path points into some other machine's profile. After the restore it has to point
    // at logo.png in the restoring profile's own media folder.
    Clip saved{.key = "/logo", .name = "Logo", .text = "", .group = "Work",
               .files = {"/home/other/Profiles/x/Attachments/logo.png"}};
    db.setClips({saved});
    // No shortcut uses "Backed up", so it can only come back from the saved collections and not
    // from the shortcuts' groups.
    db.setCollections({"Work", "Backed up"});
    const QString zip = QDir(temp.path()).filePath(ProfileBackup::suggestedFileName("anna"));
    EXPECT_EQ(QFileInfo(zip).fileName(), "Nubo-Backup-anna.zip");
    bool written = false;
    backup.exportProfileBackup(zip, [&] { written = true; });
    EXPECT_EQ(notice, QString::fromUtf8("Creating your backup\u2026"));
    ASSERT_TRUE(nubo::test::waitFor([&] { return written; }, 10'000));
    EXPECT_EQ(notice, "Backup saved to Nubo-Backup-anna.zip");

    // Another profile: its shortcuts go, its other media stay, a same-named file is replaced.
    QTemporaryDir otherFolder;
    DB other(defaults, otherFolder.path());
    other.setClips({Clip{.key = "/old", .name = "Old"}});
    other.setCollections({"Mine"});
    const QString otherMedia = QDir(other.dir()).filePath("Attachments");
    writeFile(QDir(otherMedia).filePath("logo.png"), "STALE");
    // Not in the backup, so it must still be there afterwards, while logo.png with its stale bytes
    // is replaced.
    writeFile(QDir(otherMedia).filePath("keep.png"), "KEEP");
    ProfileBackup restoreInto(other, [this](const QString& text) { notice = text; });

    // With this umask a file created in the usual way ends as 0644, so the 0600 checked below must
    // have been set on purpose.
    const mode_t umaskBefore = umask(022);   // restored media were left readable by everyone
    const bool restored = restore(restoreInto, zip);
    // Put back before the ASSERT, which would otherwise return with the changed umask still in
    // force for later tests.
    umask(umaskBefore);
    ASSERT_TRUE(restored);
    EXPECT_EQ(nubo::test::fileMode(QDir(otherMedia).filePath("logo.png")), 0600u);
    EXPECT_TRUE(notice.startsWith("Restored 1 shortcut and media from backup. ")) << notice.toStdString();
    ASSERT_EQ(other.clips().size(), 1);
    EXPECT_EQ(other.clips()[0].id, saved.id);
    EXPECT_EQ(other.clips()[0].files, QStringList{QDir(otherMedia).filePath("logo.png")});
    EXPECT_EQ(readFile(QDir(otherMedia).filePath("logo.png")), "LOGO");
    EXPECT_EQ(readFile(QDir(otherMedia).filePath("keep.png")), "KEEP");
    EXPECT_EQ(other.collections(), (QStringList{"Work", "Backed up"}));
    EXPECT_TRUE(nothingStaged());

    // What the restore replaced is kept in the profile, and the notice names where.
    const QStringList kept = QDir(other.dir()).entryList({"Replaced by restore *"}, QDir::Dirs);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(notice.contains(kept.first())) << notice.toStdString();
    const QDir keptDir(QDir(other.dir()).filePath(kept.first()));
    // The kept folder mirrors the profile's layout, so the old logo.png lies under Attachments and
    // the old lists beside it.
    EXPECT_EQ(readFile(keptDir.filePath("Attachments/logo.png")), "STALE");
    EXPECT_TRUE(readFile(keptDir.filePath("clips.json")).contains("\"/old\""));
    EXPECT_EQ(readFile(keptDir.filePath("collections.json")), "[\"Mine\"]");
}

// A backup with an empty list used to wipe the shortcuts without a word and keep nothing.
TEST_F(ProfileBackupTest, ARestoreSaysWhatItBringsFirstAndKeepsWhatItReplaces) {
    writeFile(QDir(media()).filePath("logo.png"), "OLD");
    db.setClips({Clip{.key = "/a"}, Clip{.key = "/b"}, Clip{.key = "/c"}});
    const QString zip = QDir(temp.path()).filePath("empty.zip");
    // An empty but valid list along with one picture: accepting it removes all three shortcuts and
    // replaces the logo.
    writeZip(zip, {{"p/clips.json", "[]"}, {"p/Attachments/logo.png", "NEW"}});
    QStringList questions;
    // Captured by reference, so setting it to true further down changes the answer without a new
    // confirm function.
    bool answer = false;
    backup.setConfirm([&](const QString& question) {
        questions << question;
        return answer;
    });

    EXPECT_FALSE(restore(zip));
    ASSERT_EQ(questions.size(), 1);
    // The question names both sides, none in the backup and 3 in the profile, so the loss is plain
    // before the user answers.
    EXPECT_TRUE(questions[0].startsWith("This backup holds no shortcuts. Restoring it replaces the 3 shortcuts you "
                                        "have now. What it replaces is kept in the folder “Replaced by restore "))
        << questions[0].toStdString();
    EXPECT_EQ(notice, ProfileBackup::restoreDeclined);
    EXPECT_EQ(db.clips().size(), 3);
    EXPECT_EQ(readFile(QDir(media()).filePath("logo.png")), "OLD");
    EXPECT_TRUE(QDir(db.dir()).entryList({"Replaced by restore *"}, QDir::Dirs).isEmpty());
    EXPECT_TRUE(nothingStaged());

    answer = true;
    ASSERT_TRUE(restore(zip));
    EXPECT_TRUE(db.clips().isEmpty());
    const QStringList kept = QDir(db.dir()).entryList({"Replaced by restore *"}, QDir::Dirs);
    ASSERT_EQ(kept.size(), 1);
    const QString keptClips = QDir(db.dir()).filePath(kept.first() + "/clips.json");
    QList<Clip> before;
    // Decoded with the same clip reader the program has, to show that the kept list can be read
    // again and is not merely present.
    ASSERT_TRUE(ParallelJsonArray::decode(readFile(keptClips), clipFromJson, before));
    EXPECT_EQ(before.size(), 3);
    EXPECT_EQ(readFile(QDir(db.dir()).filePath(kept.first() + "/Attachments/logo.png")), "OLD");
}

// Builder outputs live in the profile: its backup carries them and a restore puts them back.
TEST_F(ProfileBackupTest, RestoresTheProfilesGeneratedOutputsAndPointsItsShortcutsAtThem) {
    // Lies in the data folder but outside the profile, and the archive does not carry it. Its path
    // must come through the restore unchanged.
    const QString legacyPdf = QDir(temp.path()).filePath("data/AIOutputs/legacy-ABCDEF.pdf");
    writeFile(legacyPdf, "LEGACY");
    // The stored path and the archive share the folder name YW5u. What follows it, here
    // AIOutputs/quote-123456.pdf, is what gets placed below the restoring profile.
    Clip pdf{.key = "/pdf", .files = {"/home/x/.local/share/Nubo/Profiles/YW5u/AIOutputs/quote-123456.pdf"}};
    Clip page{.key = "/page", .files = {"/home/x/.local/share/Nubo/Profiles/YW5u/Attachments/Generated/page.html"}};
    Clip older{.key = "/older", .files = {legacyPdf}};
    Clip photo{.key = "/photo", .files = {"/home/x/.local/share/Nubo/Profiles/YW5u/Attachments/photo.png"}};
    const QString zip = QDir(temp.path()).filePath("outputs.zip");
    writeZip(zip, {{"YW5u/clips.json", QJsonDocument(QJsonArray{toJson(pdf), toJson(page), toJson(older),
                                                                toJson(photo)}).toJson()},
                   {"YW5u/AIOutputs/quote-123456.pdf", "PDF"},
                   {"YW5u/Attachments/Generated/page.html", "HTML"},
                   {"YW5u/Attachments/photo.png", "PNG"}});

    ASSERT_TRUE(restore(zip)) << notice.toStdString();
    const QDir profile(db.dir());
    ASSERT_EQ(db.clips().size(), 4);
    // In the order of the archive's list, since the loop compares by index: three paths move into
    // this profile and the legacy one stays as it was.
    const QStringList expected = {profile.filePath("AIOutputs/quote-123456.pdf"),
                                  profile.filePath("Attachments/Generated/page.html"), legacyPdf,
                                  profile.filePath("Attachments/photo.png")};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(db.clips()[i].files, QStringList{expected[i]}) << db.clips()[i].key.toStdString();
        EXPECT_TRUE(QFile::exists(expected[i])) << expected[i].toStdString();
    }
    EXPECT_EQ(readFile(profile.filePath("AIOutputs/quote-123456.pdf")), "PDF");
}

TEST_F(ProfileBackupTest, FindsClipsInANestedFolderAndKeepsCollectionsWithoutTheirFile) {
    db.setCollections({"Mine"});
    const QString zip = QDir(temp.path()).filePath("nested.zip");
    // Two folders at the same depth hold a list; the one with a shortcut, top/a, has to be chosen
    // over the empty one in top/b. There is no collections.json, so the profile's own collections
    // stay.
    writeZip(zip, {{"top/readme.txt", "hi"},
                   {"top/a/clips.json", R"([{"id":"7D1C3C7E-6F0B-4B47-9E57-3B1F1C2D9A10","key":"/n","name":"N","text":"t","group":"Personal","files":[]}])"},
                   {"top/b/clips.json", "[]"}});
    ASSERT_TRUE(restore(zip));
    ASSERT_EQ(db.clips().size(), 1);
    EXPECT_EQ(db.clips()[0].key, "/n");
    EXPECT_EQ(db.collections(), QStringList{"Mine"});
}

TEST_F(ProfileBackupTest, RefusesHostileOrForeignArchivesWithoutTouchingTheProfile) {
    const QByteArray clips = "[]";
    // Where the list is a valid "[]", only the other entries can be the ground for refusal.
    // Accepting such an archive would empty the profile, which the check for one remaining
    // shortcut would catch.
    const QList<std::pair<const char*, QList<std::pair<QString, QByteArray>>>> cases = {
        {"climbs out", {{"p/clips.json", clips}, {"p/../../evil.txt", "x"}}},
        {"absolute", {{"p/clips.json", clips}, {"/tmp/evil.txt", "x"}}},
        {"link", {{"p/clips.json", clips}, {"p/Attachments/out.png@link", "/etc/passwd"}}},
        {"unrelated files", {{"photos/a.txt", "x"}}},
        {"clips that do not decode", {{"p/clips.json", "{\"not\":\"a list\"}"}}},
        {"a file that is also a folder", {{"p/clips.json", clips}, {"p/a", "x"}, {"p/a/b.txt", "y"}}},
    };
    db.setClips({Clip{.key = "/mine"}});
    for (const auto& [name, entries] : cases) {
        const QString zip = QDir(temp.path()).filePath("hostile.zip");
        writeZip(zip, entries);
        // The same notice is expected in every round, so it is cleared to keep an earlier round's
        // text from passing for this one's.
        notice.clear();
        EXPECT_FALSE(restore(zip)) << name;
        EXPECT_EQ(notice, ProfileBackup::notValidBackup) << name;
        EXPECT_EQ(db.clips().size(), 1) << name;
        EXPECT_TRUE(nothingStaged()) << name;
        EXPECT_FALSE(QFile::exists(QDir(temp.path()).filePath("evil.txt"))) << name;
    }
    // An archive that does not exist gets the same answer as one that is not a backup.
    EXPECT_FALSE(restore(QDir(temp.path()).filePath("missing.zip")));
    EXPECT_EQ(notice, ProfileBackup::notValidBackup);
}

// A backup picked that is a pipe would hold the restore, and the quit waiting
// for it, for good: it is refused at once, never opened, and the notice says
// why. Nothing of the profile changes.
TEST_F(ProfileBackupTest, ARestoreOfAPipeIsRefusedAtOnceAndSaysWhy) {
    db.setClips({Clip{.key = "/mine"}});
    const QString zip = QDir(temp.path()).filePath("Nubo-Backup-me.zip");
    const test::WatchedFifo pipe(zip);
    EXPECT_FALSE(restore(zip));
    EXPECT_EQ(notice, "Restore failed: Nubo-Backup-me.zip: it is a pipe, not a file.");
    // Opening a pipe to read it waits until someone opens it to write, so the kind of the file has
    // to be found out without opening it.
    EXPECT_FALSE(pipe.opened());
    ASSERT_EQ(db.clips().size(), 1);
    EXPECT_EQ(db.clips()[0].key, "/mine");
    EXPECT_TRUE(nothingStaged());
}

TEST_F(ProfileBackupTest, ReportsAnArchiveThatCannotBeWritten) {
    bool written = false;
    // The callback marks the end of the export, not its success: it runs here too, and the notice
    // tells how it went.
    backup.exportProfileBackup(QDir(temp.path()).filePath("no/such/folder/b.zip"), [&] { written = true; });
    ASSERT_TRUE(nubo::test::waitFor([&] { return written; }, 10'000));
    EXPECT_TRUE(notice.startsWith("Backup failed: ")) << notice.toStdString();
}

// A quit while a backup is written stops it: nothing stays in the chosen
// folder, not even hidden, and the backup is named on the way out. The
// profile holds a large file of holes, which takes minutes to pack.
TEST_F(ProfileBackupTest, AQuitDuringAnExportLeavesNothingAndNamesTheBackup) {
    QTemporaryDir chosen;
    {
        QFile holes(QDir(db.dir()).filePath("holes.bin"));
        // 64 shifted by 30 is 64 GiB in length. Growing the file by resize leaves a hole, so it
        // takes next to no room on the disk but still has to be read in full.
        ASSERT_TRUE(holes.open(QIODevice::WriteOnly) && holes.resize(qint64(64) << 30));
    }
    const auto left = [&] { return QDir(chosen.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    bool finished = false;
    backup.exportProfileBackup(chosen.filePath("Nubo-Backup-me.zip"), [&] { finished = true; });
    // Waits for the first entry in the chosen folder, so that the quit falls in the middle of the
    // writing and not before it.
    ASSERT_TRUE(nubo::test::waitFor([&] { return !left().isEmpty(); }, 10'000)) << "under way";

    testing::internal::CaptureStderr();
    // The first wait is 0, so the export gets no time to finish and is stopped. Standard error is
    // captured around this one call, since the name of the lost backup is printed during it.
    RunningWrite::finishAll(0, nubo::test::scaledMs(5000));
    const std::string named = testing::internal::GetCapturedStderr();
    EXPECT_NE(named.find("Nubo-Backup-me.zip was not saved"), std::string::npos) << named;
    EXPECT_EQ(left(), QStringList());
    // The callback still comes after the stop, and reports a failure.
    EXPECT_TRUE(nubo::test::waitFor([&] { return finished; }));
    EXPECT_TRUE(notice.startsWith("Backup failed: ")) << notice.toStdString();
}

namespace {

// A valid list with the single shortcut "/n", which refers to no files. Tests look for that key to
// tell whether this backup reached the profile.
const QByteArray oneClip =
    R"([{"id":"7D1C3C7E-6F0B-4B47-9E57-3B1F1C2D9A10","key":"/n","name":"N","text":"t","group":"Personal","files":[]}])";

}  // namespace

// A backup holds every shortcut and medium of the profile: wherever the user
// puts it, only they may read it, also when it replaces a file others could.
TEST_F(ProfileBackupTest, ABackupIsWrittenForItsOwnerOnly) {
    writeFile(QDir(media()).filePath("logo.png"), "LOGO");
    db.setClips({Clip{.key = "/logo"}});
    const QString fresh = QDir(temp.path()).filePath("fresh.zip");
    const QString older = QDir(temp.path()).filePath("older.zip");
    writeFile(older, "an earlier file");
    // Readable by others to begin with, so an export that kept the mode of the file it replaces
    // would be noticed.
    ASSERT_EQ(chmod(QFile::encodeName(older).constData(), 0644), 0);
    const mode_t umaskBefore = umask(022);
    for (const QString& zip : {fresh, older}) {
        bool written = false;
        backup.exportProfileBackup(zip, [&] { written = true; });
        ASSERT_TRUE(nubo::test::waitFor([&] { return written; }, 10'000));
        EXPECT_EQ(notice, "Backup saved to " + QFileInfo(zip).fileName());
        EXPECT_EQ(test::fileMode(zip), 0600u) << zip.toStdString();
    }
    umask(umaskBefore);

    // A full disk leaves no archive, short or empty, and keeps the earlier one.
    const QByteArray earlier = readFile(older);
    for (const QString& zip : {QDir(temp.path()).filePath("full.zip"), older}) {
        // A limit of 0 makes the first byte written to a file fail with EFBIG, which plays the
        // full disk. It lasts for one round of the loop, as the object is destroyed at its end.
        test::FileSizeLimit full(0);
        bool written = false;
        backup.exportProfileBackup(zip, [&] { written = true; });
        ASSERT_TRUE(nubo::test::waitFor([&] { return written; }, 10'000));
        // Named as its success is, with the system's reason.
        EXPECT_TRUE(notice.startsWith("Backup failed: " + QFileInfo(zip).fileName() + ": ") &&
                    notice.endsWith(qt_error_string(EFBIG)))
            << notice.toStdString();
    }
    EXPECT_EQ(readFile(older), earlier);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), (QStringList{"fresh.zip", "older.zip"}));
}

TEST_F(ProfileBackupTest, LocalFailuresSayRestoreFailedAndChangeNothing) {
    writeFile(QDir(media()).filePath("logo.png"), "OLD");
    db.setClips({Clip{.key = "/mine"}});
    const QString zip = QDir(temp.path()).filePath("good.zip");
    // The picture is 256 KiB, four times the 64 KiB limit set below, so unpacking is sure to fail
    // partway and not at the very start.
    writeZip(zip, {{"p/clips.json", oneClip}, {"p/Attachments/logo.png", QByteArray(256 * 1024, 'x')}});

    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> undo;
    };
    // Held outside the cases because one function sets the limit and another lifts it.
    std::unique_ptr<test::FileSizeLimit> limit;
    const QString blocked = QDir(temp.path()).filePath("not-a-folder");
    const Case cases[] = {
        {"the staging folder cannot be created",
         [&] { writeFile(blocked, "file"); qputenv("NUBO_DATA_DIR", blocked.toUtf8()); },
         [&] { qputenv("NUBO_DATA_DIR", temp.path().toUtf8()); }},
        {"the disk is full", [&] { limit = std::make_unique<test::FileSizeLimit>(64 * 1024); }, [&] { limit.reset(); }},
    };
    for (const Case& c : cases) {
        c.arrange();
        notice.clear();
        const bool restored = restore(zip);
        // Undone before the checks, so that an ASSERT that returns early leaves neither the file
        // limit nor the wrong data folder behind.
        c.undo();
        EXPECT_FALSE(restored) << c.name;
        EXPECT_TRUE(notice.startsWith(ProfileBackup::restoreFailed) && notice.size() > 18) << c.name << ": "
                                                                                              << notice.toStdString();
        ASSERT_EQ(db.clips().size(), 1) << c.name;
        EXPECT_EQ(db.clips()[0].key, "/mine") << c.name;
        EXPECT_EQ(readFile(QDir(media()).filePath("logo.png")), "OLD") << c.name;
        EXPECT_TRUE(nothingStaged()) << c.name;
    }
    // The same archive restores once nothing is in the way, which shows that the failures came
    // from the arranged conditions.
    EXPECT_TRUE(restore(zip)) << notice.toStdString();
}

TEST_F(ProfileBackupTest, UnpackReportsAFolderItCannotCreateAndKeepsFoldersPrivate) {
    const QString zip = QDir(temp.path()).filePath("folders.zip");
    // Names ending in a slash are folder entries, so folders named by the archive are covered as
    // well as the target itself.
    writeZip(zip, {{"p/", {}}, {"p/sub/", {}}, {"p/sub/a.txt", "a"}});
    // Neither out nor unpacked exists yet; unpacking has to create both.
    const QString target = QDir(temp.path()).filePath("out/unpacked");
    // Atomic because the unpacking reports progress through it, and in a restore that runs on
    // another thread than the reader's. It must end at exactly 100.
    std::atomic<int> percent = 0;
    ASSERT_TRUE(ProfileBackup::unpackArchive(zip, target, {}, &percent));
    EXPECT_EQ(percent, 100);
    for (const QString& folder : {target, target + "/p", target + "/p/sub"})
    {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder.toStdString();
    }

    const QString blocked = QDir(temp.path()).filePath("blocked");
    // The archive wants a folder named p where a file already stands, so creating the folder must
    // fail.
    writeFile(blocked + "/p", "a file where the archive wants a folder");
    const Result<bool> result = ProfileBackup::unpackArchive(zip, blocked);
    ASSERT_FALSE(result.ok());
    // A fault of this computer has its own code, which keeps it apart from an archive that is not
    // a valid backup.
    EXPECT_EQ(result.failure().code, ProfileBackup::localError);
    EXPECT_FALSE(result.error().isEmpty());
}

TEST_F(ProfileBackupTest, ArchivesBeyondTheLimitsAreRefusedBeforeTheyFillTheDisk) {
    db.setClips({Clip{.key = "/mine"}});
    struct Case {
        const char* name;
        // Each case sets one limit and leaves the others at their defaults, so the refusal can be
        // traced to the one it names.
        ProfileBackup::Limits limits;
        QList<std::pair<QString, QByteArray>> entries;
    };
    // 4 MiB of zeros packs down to a few KiB. Two such files against a floor of 1 MiB make an
    // archive that is tiny on disk and large once unpacked.
    const QByteArray zeros(4 << 20, '\0');
    // The first case has four entries against a limit of 3, the second a 2 MiB picture against 1
    // MiB in all.
    const Case cases[] = {
        {"too many entries", {.entries = 3}, {{"p/clips.json", oneClip}, {"p/a", "a"}, {"p/b", "b"}, {"p/c", "c"}}},
        {"too many bytes", {.bytes = 1 << 20}, {{"p/clips.json", oneClip}, {"p/Attachments/big.png", QByteArray(2 << 20, 'x')}}},
        {"a zip bomb", {.ratioFloor = 1 << 20}, {{"p/clips.json", oneClip}, {"p/Attachments/a.png", zeros}, {"p/Attachments/b.png", zeros}}},
    };
    for (const Case& c : cases) {
        const QString zip = QDir(temp.path()).filePath("big.zip");
        writeZip(zip, c.entries);
        backup.setLimits(c.limits);
        notice.clear();
        EXPECT_FALSE(restore(zip)) << c.name;
        EXPECT_TRUE(notice.startsWith(ProfileBackup::restoreFailed)) << c.name << ": " << notice.toStdString();
        EXPECT_EQ(db.clips().size(), 1) << c.name;
        EXPECT_TRUE(nothingStaged()) << c.name;
        EXPECT_FALSE(QFile::exists(QDir(media()).filePath("big.png"))) << c.name;
    }
}

TEST_F(ProfileBackupTest, ARestoreOvertakenByAProfileSwitchChangesNeitherProfile) {
    const QString zip = QDir(temp.path()).filePath("good.zip");
    writeZip(zip, {{"p/clips.json", oneClip}, {"p/Attachments/logo.png", "NEW"}});
    // The switch comes while the backup unpacks, or after its media were placed
    // and before the main thread took the result.
    for (const bool afterStaging : {false, true}) {
        // Each round has profiles of its own, so the files left by the early switch cannot
        // influence the late one.
        db.activateProfile(afterStaging ? "first-late" : "first-early");
        writeFile(QDir(media()).filePath("logo.png"), "OLD");
        db.setClips({Clip{.key = "/mine"}});
        // Remembered now, because db.dir() follows the active profile and names another folder
        // after the switch.
        const QString first = db.dir();
        std::optional<bool> result;
        backup.importProfileBackup(zip, [&](bool restored) { result = restored; });
        if (afterStaging) workerPool()->waitForDone();   // no events: the staged result waits in the queue
        db.activateProfile(afterStaging ? "second-late" : "second-early");
        ASSERT_TRUE(nubo::test::waitFor([&] { return result.has_value(); }, 20'000));
        EXPECT_FALSE(*result) << afterStaging;
        // The restored shortcut must not turn up in the profile switched to, although that one is
        // active when the result arrives.
        EXPECT_TRUE(std::none_of(db.clips().begin(), db.clips().end(), [](const Clip& c) { return c.key == "/n"; }))
            << afterStaging;
        EXPECT_EQ(readFile(QDir(first).filePath("Attachments/logo.png")), "OLD") << afterStaging;
        EXPECT_TRUE(QDir(first).entryList({"Replaced by restore *"}, QDir::Dirs).isEmpty()) << afterStaging;
        EXPECT_TRUE(nothingStaged()) << afterStaging;
    }
}

TEST_F(ProfileBackupTest, ABackupIsNeverWrittenIntoTheProfileItBacksUp) {
    // Once directly in the profile and once in its media folder, as a place further down must be
    // refused as well.
    for (const QString& zip : {QDir(db.dir()).filePath("b.zip"), QDir(media()).filePath("b.zip")}) {
        // Created first, so that the export cannot fail merely because the target folder is
        // missing.
        QDir().mkpath(media());
        bool finished = false;
        notice.clear();
        backup.exportProfileBackup(zip, [&] { finished = true; });
        ASSERT_TRUE(nubo::test::waitFor([&] { return finished; }, 10'000));
        EXPECT_TRUE(notice.startsWith("Backup failed: ")) << notice.toStdString();
        EXPECT_FALSE(QFile::exists(zip));
    }
}

namespace {

// Every file below `folder` with its bytes, to compare a profile before and after.
QMap<QString, QByteArray> filesBelowProfile(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Walks all levels and takes hidden files along. Empty folders do not show up, as files alone
    // are recorded.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keyed by the path relative to the folder, so that snapshots compare by place and
        // content.
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

}  // namespace

// The backup's media used to move into the profile before the question, and
// what they replaced into a "Replaced by restore" folder: a "No" undid it later,
// a quit or a kill at the question left the backup's pictures behind.
TEST_F(ProfileBackupTest, NothingOfTheProfileChangesBeforeTheUserSaysYes) {
    writeFile(QDir(media()).filePath("logo.png"), "OLD");
    db.setClips({Clip{.key = "/mine", .files = {QDir(media()).filePath("logo.png")}}});
    db.setCollections({"Mine"});
    const QString zip = QDir(temp.path()).filePath("theirs.zip");
    writeZip(zip, {{"p/clips.json", oneClip}, {"p/collections.json", "[\"Theirs\"]"},
                   {"p/Attachments/logo.png", "NEW"}, {"p/Attachments/added.png", "ADDED"}});
    const auto before = filesBelowProfile(db.dir());
    int asked = 0;
    // Runs while the backup is staged and the restore waits for the answer, the one moment when an
    // early change to the profile could be seen.
    backup.setConfirm([&](const QString&) {
        ++asked;
        EXPECT_EQ(filesBelowProfile(db.dir()), before) << "changed before the answer";
        EXPECT_EQ(restoreFolders().size(), 1);   // the backup waits outside the profile
        return false;
    });
    // The counter is checked afterwards because the comparison inside the question would prove
    // nothing if the question were never asked.
    EXPECT_FALSE(restore(zip));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(notice, ProfileBackup::restoreDeclined);
    EXPECT_EQ(filesBelowProfile(db.dir()), before);
    EXPECT_TRUE(nothingStaged());
}

TEST_F(ProfileBackupTest, ARestoreEndedAtTheQuestionLeavesNothingAndTheNextStartClearsAKillsLeftovers) {
    writeFile(QDir(media()).filePath("logo.png"), "OLD");
    db.setClips({Clip{.key = "/mine"}});
    const QString zip = QDir(temp.path()).filePath("theirs.zip");
    writeZip(zip, {{"p/clips.json", oneClip}, {"p/Attachments/logo.png", "NEW"}});
    const auto before = filesBelowProfile(db.dir());

    // The window closes under the open question, taking the restore with it.
    auto closing = std::make_unique<ProfileBackup>(db, [](const QString&) {});
    bool finished = false;
    // Destroys the ProfileBackup that is asking while its question is still open: a timer resets
    // the owner, and the nested wait lets that timer fire.
    closing->setConfirm([&closing](const QString&) {
        // A capture is stored inside the function and is destroyed with it, so the pointer is
        // copied to the stack first and nothing after the reset goes through the capture.
        std::unique_ptr<ProfileBackup>* owner = &closing;   // this function goes with its owner
        QTimer::singleShot(0, [owner] { owner->reset(); });
        nubo::test::waitFor([owner] { return !*owner; });
        // The answer is yes on purpose: with its owner gone, even a yes must change nothing.
        return true;
    });
    closing->importProfileBackup(zip, [&](bool) { finished = true; });
    ASSERT_TRUE(nubo::test::waitFor([&] { return !closing; }, 20'000));
    EXPECT_TRUE(nubo::test::waitFor([&] { return nothingStaged(); }));
    // The callback of a destroyed ProfileBackup does not run, so whoever started the restore hears
    // nothing more from it.
    EXPECT_FALSE(finished);
    EXPECT_EQ(filesBelowProfile(db.dir()), before);

    // A kill at the question leaves the staged backup; the next start removes it.
    writeFile(QDir(stagingRoot()).filePath("killed/p/Attachments/logo.png"), QByteArray(64 * 1024, 'x'));
    // Laid out by hand as a killed restore would leave it, one folder with a medium and a list in
    // the staging root.
    writeFile(QDir(stagingRoot()).filePath("killed/p/clips.json"), oneClip);
    // Constructing a ProfileBackup is what counts as the next start here; it clears the staging
    // root in the background, hence the wait.
    ProfileBackup nextStart(db, [](const QString&) {});
    EXPECT_TRUE(nubo::test::waitFor([&] { return nothingStaged(); }));
    EXPECT_EQ(filesBelowProfile(db.dir()), before);
}

// "Restored" used to be said as the list was handed to the store, written or not.
// A backup taken after a failed write of the list holds what the window
// shows, once the list could be written first, or says which file it could not save.
TEST_F(ProfileBackupTest, ABackupAfterAFailedWriteHoldsWhatIsShownOrNamesTheFileNotSaved) {
    const QString zip = QDir(temp.path()).filePath("after.zip");
    // Returns whether the export came to an end in time. Success or failure has to be read from
    // the notice.
    const auto exportBackup = [&] {
        bool written = false;
        backup.exportProfileBackup(zip, [&] { written = true; });
        return nubo::test::waitFor([&] { return written; }, 10'000);
    };
    QList<Clip> clips;
    // 300 shortcuts with 300 characters of text each come to 90,000 characters, more than the
    // 65,536 bytes a file may have under the limit, so the list cannot be written.
    for (int i = 0; i < 300; ++i) clips << Clip{.key = QString("/k%1").arg(i), .text = QString(300, 'x')};
    // Last in the list and easy to search for: it tells the new list from whatever was on the disk
    // before.
    clips << Clip{.key = "/fulldiskkept"};
    std::optional<test::FileSizeLimit> full(std::in_place, 64 * 1024);
    db.setClips(clips);
    ASSERT_FALSE(readFile(QDir(db.dir()).filePath(DB::clipsFile)).contains("/fulldiskkept"));

    // The export ends without an archive, since it would have had to pack a list older than the
    // one shown. The notice names the list, not the zip.
    ASSERT_TRUE(exportBackup());
    EXPECT_EQ(notice, "Backup failed: " + AtomicFile::notSavedMessage(DB::clipsFile, qt_error_string(EFBIG)));
    EXPECT_FALSE(QFile::exists(zip));

    full.reset();
    // Nothing sets the clips again in between, so the marker can reach the archive only if the
    // export has the pending list written first.
    ASSERT_TRUE(exportBackup());
    EXPECT_EQ(notice, "Backup saved to after.zip");
    const QString unpacked = QDir(temp.path()).filePath("unpacked");
    ASSERT_TRUE(ProfileBackup::unpackArchive(zip, unpacked).ok());
    // Inside the archive everything lies under one folder named after the profile's own.
    const QString top = QFileInfo(db.dir()).fileName();
    EXPECT_TRUE(readFile(QDir(unpacked).filePath(top + "/clips.json")).contains("/fulldiskkept"));
}

TEST_F(ProfileBackupTest, RestoredIsSaidOnlyOnceTheStoreHasWrittenTheList) {
    const QString zip = QDir(temp.path()).filePath("good.zip");
    writeZip(zip, {{"p/clips.json", oneClip}});
    const QString list = QDir(db.dir()).filePath(DB::clipsFile);
    // A folder where the list belongs: the store cannot write it.
    QFile::remove(list);
    // A file cannot be moved over a folder, so every attempt to write the list fails until the
    // folder is removed.
    ASSERT_TRUE(QDir().mkpath(list));
    EXPECT_FALSE(restore(zip));
    EXPECT_TRUE(notice.startsWith("Could not save clips.json: ")) << notice.toStdString();
    // Longer than the bare prefix, so a reason has to follow it.
    EXPECT_GT(notice.size(), QString("Could not save clips.json: ").size());
    EXPECT_TRUE(nothingStaged());

    ASSERT_TRUE(QDir().rmdir(list));
    EXPECT_TRUE(restore(zip));
    EXPECT_TRUE(notice.startsWith("Restored 1 shortcut and media from backup.")) << notice.toStdString();
    // Read from the disk and not from the store, as the notice promises a written list.
    EXPECT_TRUE(readFile(list).contains("\"/n\""));
}

namespace {

// A backup export killed while its archive is written leaves nothing in the
// folder the user chose once the program has started again, and a start never
// takes what a running export holds. The export runs in a child process that
// notes where it writes, as the program does, ended with SIGKILL midway: the
// profile holds a large file of holes, which takes minutes to pack.
TEST(ProfileBackupKilled, AnExportKilledMidwayLeavesNothingInTheChosenFolderAfterTheNextStart) {
    static const char childMarker[] = "NUBO_TEST_KILLED_BACKUP";
    // The test runs its own program again as the child, and this branch is the child's part. The
    // values come in the order of the list given to startChild: the file for unfinished writes,
    // the profile, the archive.
    if (const auto job = nubo::test::childJob(childMarker)) {
        // Must come before the writing starts, or the next start would find no note of where to
        // clean up.
        AtomicFile::noteUnfinishedIn(job->value(0));
        ProfileBackup::writeArchive(job->value(1), job->value(2));   // packs until killed
        return;
    }
    QTemporaryDir data;
    QTemporaryDir chosen;
    const QString profile = QDir(data.path()).filePath("Profiles/me");
    writeFile(QDir(profile).filePath(DB::clipsFile), "[]");
    {
        QFile holes(QDir(profile).filePath("holes.bin"));
        ASSERT_TRUE(holes.open(QIODevice::WriteOnly) && holes.resize(qint64(64) << 30));
    }
    const auto left = [&] { return QDir(chosen.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    // Opening the store on the same data folder acts as a program start, the point at which noted
    // leftovers are removed.
    const auto start = [&] {
        Defaults defaults;   // in memory
        DB db(defaults, data.path());
    };
    const QString zip = chosen.filePath("Nubo-Backup-me.zip");

    QProcess child;
    // The pattern keeps the child to this one test, so it does not run the rest of the suite.
    nubo::test::startChild(child, childMarker, {QDir(data.path()).filePath(DB::unfinishedWritesFile), profile, zip},
                           "ProfileBackupKilled.*");
    // Ends the child on every way out, also when an ASSERT returns early; otherwise it would go on
    // packing for minutes.
    const auto closing = qScopeGuard([&] {
        child.kill();
        child.waitForFinished();
    });
    // Under way once part of the archive is on the disk.
    ASSERT_TRUE(nubo::test::waitFor(
        [&] {
            // Searches subfolders and hidden files, as the unfinished archive need not lie under
            // its final name. An empty file does not count: the kill should strike after bytes
            // have been written.
            QDirIterator parts(chosen.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (parts.hasNext())
                if (QFileInfo(parts.next()).size() > 0) return true;
            return false;
        },
        30'000));
    // Takes the child, the listing and the start together, because the order matters: kill the
    // writer, start again, then look at the chosen folder.
    nubo::test::expectAKillLeavesNothing(child, zip, left, start);
}

}  // namespace

