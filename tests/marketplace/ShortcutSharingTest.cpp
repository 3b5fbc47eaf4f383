/*
 * Drives sharing and importing over a real store in one temporary folder, with packages and media
 * in another and with a recording share menu and a prepared file chooser in place of windows.
 * Shares and imports finish in the background, so the fixture's helpers wait for the menu, a
 * failure notice or the import's callback before a test looks at results. Notices and counter
 * amounts are collected in the order they arrive, and most checks read the last one. Packages are
 * also read back through the import code, so both directions are checked against each other.
 */
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/support/FileBytes.h"
#include "core/support/FileSizeLimit.h"
#include "marketplace/ShortcutSharing.h"
#include "marketplace/UniqueCode.h"
#include "marketplace/WexaShortcutShare.h"
#include "marketplace/support/RecordingShareMenu.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "support/TestTime.h"
#include "ui/FileChooser.h"
#include "ui/ShareMenu.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <gtest/gtest.h>

using namespace nubo;
using nubo::test::RecordingShareMenu;

using nubo::test::readFile;
using nubo::test::writeFile;

namespace {

// Gives the same prepared path for opening and saving. Left empty, it acts as a panel the user
// cancelled.
struct AnsweringFileChooser : FileChooser {
    QString answer;
    QString openFile(const QString&, const QString&, const QString&) override { return answer; }
    QString saveFile(const QString&, const QString&, const QString&) override { return answer; }
};

// Member order matters: the sharing object is built from the store, selection, menu and chooser,
// and its callbacks append to the two lists, so it is declared last and destroyed first.
class ShortcutSharingTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    QTemporaryDir folder;
    Defaults defaults;
    // The store lives in its own folder, apart from temp, so a test can list temp and see only
    // what sharing left there.
    DB db{defaults, folder.path()};
    ShortcutSelection selection{db};
    RecordingShareMenu menu;
    AnsweringFileChooser files;
    QStringList notices;
    QList<std::pair<QString, qint64>> metrics;
    ShortcutSharing sharing{ShortcutSharing::Parts{
        db, selection, menu, files, [this](const QString& text) { notices.append(text); },
        [this](const QString& counter, qint64 amount) { metrics.append({counter, amount}); }}};

    void SetUp() override { qputenv("TMPDIR", temp.path().toUtf8()); }
    void TearDown() override { qunsetenv("TMPDIR"); }

    // The titles of the packages shared, read back from the files.
    QStringList sharedKeys(int index) const {
        // Import unpacks media into this folder, which goes on return. Only the codes outlive the
        // call.
        QTemporaryDir into;
        const auto clips = WexaShortcutShare::importBundle(menu.shared.value(index), into.path());
        QStringList keys;
        // A package that cannot be read gives an empty list, so the caller's comparison fails
        // instead of this helper.
        if (clips.ok())
            for (const Clip& clip : *clips) keys.append(clip.key);
        return keys;
    }
    bool waitForShare(qsizetype count) {
        // The count is the total since the test began, not the number of new packages. A failure
        // notice ends the wait as well, so true does not prove that a package reached the menu. A
        // notice must already have been given, because last() needs a non-empty list; the share
        // calls give one at once.
        return nubo::test::waitFor([&] { return menu.shared.size() >= count || notices.last().startsWith(WexaShortcutShare::prepareFailedMessage); }, 10'000);
    }
    void import(const QString& zip) {
        bool done = false;
        // The callback sets a local, so the helper stays until it has run. An import that fails
        // calls it too, so callers learn the outcome from the notices.
        sharing.importPackage(zip, [&] { done = true; });
        ASSERT_TRUE(nubo::test::waitFor([&] { return done; }, 10'000));
    }
};

}  // namespace

TEST_F(ShortcutSharingTest, SharesTheChosenShortcutsAndCountsThem) {
    db.setHiddenCollections({"Secret"});
    // Two spellings of one collection, a clip that is only in the hidden one, and a clip in both
    // the hidden one and a third spelling. The last must be shared, because one visible collection
    // is enough.
    db.setClips({Clip{.key = "/a", .name = "A", .group = "Work"}, Clip{.key = "/b", .name = "B", .group = "work"},
                 Clip{.key = "/c", .name = "C", .group = "Secret"},
                 Clip{.key = "/d", .name = "D", .group = "Secret", .groups = QStringList{"Secret", "WORK"}}});

    sharing.shareSelectedShortcuts();
    EXPECT_EQ(notices.last(), "Select at least one shortcut to share.");
    EXPECT_TRUE(metrics.isEmpty());

    selection.toggleMode();
    // All four are selected, yet the notice and counter below say 3, since /c is only in the
    // hidden collection.
    for (const Clip& clip : db.clips()) selection.toggleSelection(clip);
    sharing.shareSelectedShortcuts();
    // Selection mode ends as soon as the share starts, before the package is ready.
    EXPECT_FALSE(selection.selectingShortcuts());
    EXPECT_TRUE(selection.selectedShortcutIDs().isEmpty());
    EXPECT_EQ(notices.last(), QString::fromUtf8("Preparing 3 shortcuts\u2026")) << "none has media";
    ASSERT_TRUE(waitForShare(1));
    // The counter grows by the number of shortcuts, not by one for the package.
    EXPECT_EQ(metrics.last(), (std::pair<QString, qint64>{"sharePackages", 3}));
    EXPECT_EQ(notices.last(), "Share package ready. Choose a sharing option.");
    EXPECT_EQ(sharedKeys(0), (QStringList{"/a", "/b", "/d"})) << "the hidden-only shortcut stays out";
    EXPECT_TRUE(QFileInfo(menu.shared[0]).fileName().startsWith("Nubo-Nubo-selected-shortcuts-"));

    sharing.shareCollection("Work");
    ASSERT_TRUE(waitForShare(2));
    // Collection names match whatever their case: "Work" also takes in "work" and "WORK".
    EXPECT_EQ(sharedKeys(1), (QStringList{"/a", "/b", "/d"}));
    EXPECT_TRUE(QFileInfo(menu.shared[1]).fileName().startsWith("Nubo-Work-"));
    // This name stands for the whole library, and the package is named after shortcuts in general
    // instead of a collection.
    sharing.shareCollection("All collections");
    ASSERT_TRUE(waitForShare(3));
    EXPECT_TRUE(QFileInfo(menu.shared[2]).fileName().startsWith("Nubo-Nubo-shortcuts-"));
    sharing.shareShortcut(db.clips()[0]);
    ASSERT_TRUE(waitForShare(4));
    EXPECT_TRUE(QFileInfo(menu.shared[3]).fileName().startsWith("Nubo-A-"));
}

// On a full disk the package's failure was said without its reason, and the
// share counter's own failed write replaced it a moment later.
TEST_F(ShortcutSharingTest, APackageThatCannotBeWrittenSaysWhyAndStillCounts) {
    db.setClips({Clip{.key = "/a", .name = "A", .text = "Hello"}});
    {
        // The package is written in the background, so the limit has to stay in force until the
        // wait is over.
        nubo::test::FileSizeLimit full(0);
        sharing.shareShortcut(db.clips()[0]);
        ASSERT_TRUE(waitForShare(1));
    }
    // The wait returned because of the failure notice; nothing was handed to the menu.
    EXPECT_TRUE(menu.shared.isEmpty());
    const QString said = WexaShortcutShare::prepareFailedMessage + " ";   // said once, with the reason
    EXPECT_TRUE(notices.last().startsWith(said)) << notices.last().toStdString();
    EXPECT_TRUE(notices.last().contains(qt_error_string(EFBIG))) << notices.last().toStdString();
    // Counted as it was asked for, whatever became of the package.
    EXPECT_EQ(metrics, (QList<std::pair<QString, qint64>>{{"sharePackages", 1}}));
}

// A package holds the chosen shortcuts and their media: it waits for the share
// menu where only the user can read it, and goes when the next one replaces it
// or the session ends.
TEST_F(ShortcutSharingTest, PackagesArePrivateAndRemovedWhenDone) {
    writeFile(QDir(temp.path()).filePath("logo.png"), "PNG");
    db.setClips({Clip{.key = "/a", .files = {QDir(temp.path()).filePath("logo.png")}}, Clip{.key = "/b"}});
    // With this mask new files would normally be 0644 and folders 0755, so the stricter modes
    // below must be set by the sharing code. The mask belongs to the whole process and is put back
    // afterwards.
    const mode_t umaskBefore = umask(022);
    QStringList packages;
    {
        // A separate object in its own scope, so that its destruction, the end of the session, can
        // be observed. It is given an empty counter callback, which sharing has to accept.
        ShortcutSharing session{ShortcutSharing::Parts{db, selection, menu, files,
                                                       [this](const QString& text) { notices.append(text); }, {}}};
        for (const Clip& clip : db.clips()) {
            session.shareShortcut(clip);
            // The list holds the packages seen so far, so this waits for the first package and
            // then for the second.
            ASSERT_TRUE(waitForShare(packages.size() + 1)) << notices.last().toStdString();
            packages = menu.shared;
            const QFileInfo package(packages.last());
            EXPECT_TRUE(package.isFile());
            EXPECT_EQ(test::fileMode(package.filePath()), 0600u);
            EXPECT_EQ(test::fileMode(package.absolutePath()), 0700u);
            EXPECT_NE(package.absolutePath(), QDir(temp.path()).absolutePath()) << "not loose in the temporary folder";
        }
        EXPECT_TRUE(notices.contains(QString::fromUtf8("Preparing 1 shortcut with attached media\u2026")));
        EXPECT_TRUE(notices.contains(QString::fromUtf8("Preparing 1 shortcut\u2026")));
        EXPECT_FALSE(QFile::exists(packages[0])) << "replaced by the second";
        EXPECT_TRUE(QFile::exists(packages[1]));
    }
    umask(umaskBefore);
    EXPECT_FALSE(QFile::exists(packages[1]));
    // Hidden entries are listed too, so a leftover lock file or an empty package folder would also
    // fail this.
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) ==
                QStringList{"logo.png"})
        << QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(", ").toStdString();
}

TEST_F(ShortcutSharingTest, ImportsMakeCodesUniqueAndAddMissingCollectionsOnce) {
    // One call of uniqueCode: the wanted code, the codes already in use and the code it should
    // give.
    struct Case {
        QString code;
        QStringList taken;
        QString expected;
    };
    // A numbered code is cut to 20 characters, slash included. The 25-character code keeps 18 and
    // adds "-2"; the .gif one keeps 14, then "-2" and ".gif". Letter case is ignored when
    // comparing but kept in the result.
    const Case codes[] = {
        {"/logo", {}, "/logo"},
        {"/logo", {"/LOGO"}, "/logo-2"},
        {"/logo", {"/logo", "/logo-2"}, "/logo-3"},
        {"/abcdefghijklmnopqrstuvwx", {"/abcdefghijklmnopqrstuvwx"}, "/abcdefghijklmnopq-2"},
        // The type suffix stays last, so the code keeps its kind.
        {"/logo.media", {"/logo.media"}, "/logo-2.media"},
        {"/Logo.APP", {"/logo.app", "/logo-2.app"}, "/Logo-3.APP"},
        {"/abcdefghijklmnopq.gif", {"/abcdefghijklmnopq.gif"}, "/abcdefghijklm-2.gif"},
    };
    for (const Case& c : codes) {
        QSet<QString> taken;
        // The set must hold lower-case codes, because uniqueCode compares in lower case.
        for (const QString& code : c.taken) taken.insert(code.toLower());
        EXPECT_EQ(uniqueCode(c.code, taken, 1), c.expected) << c.code.toStdString();
    }

    writeFile(QDir(temp.path()).filePath("logo.png"), "PNG");
    db.setCollections({"Personal", "work"});
    db.setClips({Clip{.key = "/mine"}});
    // The two codes differ only in case, so they clash with each other inside the package, before
    // the store is considered.
    const auto zip = WexaShortcutShare::makeArchive(
        {Clip{.key = "/logo", .name = "logo", .group = "Brand", .files = {QDir(temp.path()).filePath("logo.png")}},
         Clip{.key = "/LOGO", .name = "twin", .group = "Work"}},
        "logo", temp.path());
    ASSERT_TRUE(zip.ok());
    import(*zip);
    EXPECT_EQ(notices.last(), "Imported 2 shortcuts with their attached media.");
    import(*zip);
    QStringList keys;
    for (const Clip& clip : db.clips()) keys.append(clip.key);
    // The first import gives /logo and /LOGO-2. The second finds those taken, so its clips become
    // /logo-3 and /LOGO-4. Each import goes in front of what was there, in the package's order.
    EXPECT_EQ(keys, (QStringList{"/logo-3", "/LOGO-4", "/logo", "/LOGO-2", "/mine"}));
    // Both imports name Brand, but it is added once.
    EXPECT_EQ(db.collections().filter("Brand").size(), 1);
    EXPECT_FALSE(db.collections().contains("Work")) << "work is the same collection";
    EXPECT_TRUE(QFile::exists(db.clips()[0].files.value(0)));
    // A package without media says nothing of media.
    const auto plain = WexaShortcutShare::makeArchive({Clip{.key = "/plain", .text = "Hi"}}, "plain", temp.path());
    ASSERT_TRUE(plain.ok());
    import(*plain);
    EXPECT_EQ(notices.last(), "Imported 1 shortcut.");
    // Takes the plain clip, which came first, out again, so the five clips from before are what
    // the last check counts.
    db.setClips(db.clips().mid(1));

    notices.clear();
    files.answer.clear();
    sharing.importSharedShortcut();
    EXPECT_TRUE(notices.isEmpty()) << "a cancelled panel changes nothing";
    writeFile(QDir(temp.path()).filePath("bad.zip"), "no zip");
    import(QDir(temp.path()).filePath("bad.zip"));
    EXPECT_EQ(notices.last(), "Could not import shortcut package: This file is not a valid Nubo shortcut package.");
    EXPECT_EQ(db.clips().size(), 5);
}

// Imported media and the folder made for them were readable by every user.
TEST_F(ShortcutSharingTest, ImportedMediaAreTheOwnersOnly) {
    const QString logo = QDir(temp.path()).filePath("logo.png");
    writeFile(logo, "PNG");
    // The source is readable by everyone, so a copy that kept its permissions would fail the check
    // below.
    ASSERT_TRUE(QFile::setPermissions(logo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const auto zip = WexaShortcutShare::makeArchive({Clip{.key = "/logo", .files = {logo}}}, "logo", temp.path());
    ASSERT_TRUE(zip.ok());
    const QString media = QDir(db.dir()).filePath(DB::attachmentsFolder);
    // The folder is removed so that the import has to make it, and its mode is then the import's
    // doing.
    QDir(media).removeRecursively();
    const mode_t umaskBefore = umask(022);
    import(*zip);
    umask(umaskBefore);
    // Stops here if the import failed, since the lines below index into the clip's files.
    ASSERT_EQ(db.clips().value(0).files.size(), 1) << notices.last().toStdString();
    EXPECT_EQ(test::fileMode(media), 0700u);
    EXPECT_EQ(test::fileMode(db.clips()[0].files[0]), 0600u);
}

TEST_F(ShortcutSharingTest, AMergePreparedBeforeTheStoreChangedIsWorkedOutAgain) {
    db.setCollections({"Personal"});
    db.setClips({Clip{.key = "/mine"}});
    const QList<Clip> incoming{Clip{.key = "/logo", .group = "Brand"}};
    // The merge is worked out from copies of the lists as they are now, without changing the
    // store. At this point /logo is free.
    ShortcutSharing::Merge stale = ShortcutSharing::prepareMerge(incoming, db.clips(), db.collections());
    EXPECT_EQ(stale.clips.value(0).key, "/logo");

    // A shortcut added while the package was read takes the code first.
    db.setClips({Clip{.key = "/LOGO"}, Clip{.key = "/mine"}});
    // The store no longer matches the lists the merge was worked out from. Using the prepared
    // result would drop /LOGO from the library and give a clashing code, so the codes are worked
    // out again.
    sharing.mergeImported(std::move(stale));
    QStringList keys;
    for (const Clip& clip : db.clips()) keys.append(clip.key);
    EXPECT_EQ(keys, (QStringList{"/logo-2", "/LOGO", "/mine"}));
    EXPECT_EQ(db.collections(), (QStringList{"Personal", "Brand"}));

    // Against the store as it is, the prepared lists are taken as they are.
    sharing.mergeImported(ShortcutSharing::prepareMerge(incoming, db.clips(), db.collections()));
    // /LOGO and /logo-2 are both in use by now, so the same incoming clip becomes /logo-3.
    EXPECT_EQ(db.clips().value(0).key, "/logo-3");
    EXPECT_EQ(db.clips().size(), 4);
}

TEST_F(ShortcutSharingTest, AMediaFileThatCannotBeCopiedFailsTheImportAndRemovesTheCopiesMade) {
    // The copy takes a new name one UUID longer than the packaged one: a name
    // near the file system's limit cannot be copied, whoever runs the test.
    const QString fits = QDir(temp.path()).filePath("first.png");
    // The name is 230 characters and 233 with the package's "01-" in front, which still fits the
    // usual limit of 255. A UUID of 36 characters takes it to at least 269.
    const QString tooLong = QDir(temp.path()).filePath(QString(226, 'x') + ".png");
    writeFile(fits, "PNG");
    writeFile(tooLong, "PNG");
    db.setClips({Clip{.key = "/mine"}});
    // The file that fits belongs to the first shortcut, so a copy has been made by the time the
    // second one fails, and there is something to remove.
    const auto zip = WexaShortcutShare::makeArchive(
        {Clip{.key = "/first", .files = {fits}}, Clip{.key = "/second", .files = {tooLong}}}, "media", temp.path());
    ASSERT_TRUE(zip.ok()) << zip.error().toStdString();

    import(*zip);
    // The notice names the file as the package does, with its number in front, followed by the
    // system's reason.
    EXPECT_TRUE(notices.last().startsWith(ShortcutSharing::importFailed + "01-" + QString(226, 'x') + ".png: "))
        << notices.last().toStdString();
    ASSERT_EQ(db.clips().size(), 1);
    EXPECT_EQ(db.clips()[0].key, "/mine");
    const QDir media(QDir(db.dir()).filePath(DB::attachmentsFolder));
    EXPECT_TRUE(media.entryList(QDir::Files).isEmpty()) << media.entryList(QDir::Files).join(", ").toStdString();
}

TEST_F(ShortcutSharingTest, AnImportWhileTheLibraryLoadsIsRefusedAndLeavesNoMedia) {
    writeFile(QDir(temp.path()).filePath("logo.png"), "PNG");
    const auto zip = WexaShortcutShare::makeArchive(
        {Clip{.key = "/logo", .group = "Brand", .files = {QDir(temp.path()).filePath("logo.png")}}}, "logo",
        temp.path());
    ASSERT_TRUE(zip.ok());

    // A second store over the same folder, loading in the background. The assertion below makes
    // sure it is still loading when the import is asked for.
    DB loading{defaults, folder.path(), DB::Loading::Background};
    ShortcutSharing early{ShortcutSharing::Parts{loading, selection, menu, files,
                                                 [this](const QString& text) { notices.append(text); }, {}}};
    ASSERT_FALSE(loading.isLoaded());
    bool done = false;
    early.importPackage(*zip, [&] { done = true; });
    // Checked without waiting: a refusal calls the callback before importPackage returns.
    EXPECT_TRUE(done);
    EXPECT_EQ(notices.last(), ShortcutSharing::importFailed + DB::notLoadedReason());
    const QDir media(QDir(loading.dir()).filePath(DB::attachmentsFolder));
    EXPECT_TRUE(media.entryList(QDir::Files).isEmpty());

    // A merge worked out before the library started loading again changes nothing.
    EXPECT_FALSE(early.mergeImported(ShortcutSharing::prepareMerge({Clip{.key = "/logo"}}, {}, {})));
    EXPECT_TRUE(loading.clips().isEmpty());
}

// "Imported" used to be said as the shortcuts were handed to the store, written or not.
TEST_F(ShortcutSharingTest, ImportedIsSaidOnlyOnceTheStoreHasWrittenTheShortcuts) {
    const auto zip = WexaShortcutShare::makeArchive({Clip{.key = "/hi", .text = "Hi"}}, "hi", temp.path());
    ASSERT_TRUE(zip.ok());
    const QString list = QDir(db.dir()).filePath(DB::clipsFile);
    QFile::remove(list);
    // A folder in the list file's place makes the write fail for every user, root included, which
    // removing permissions would not.
    ASSERT_TRUE(QDir().mkpath(list));   // the store cannot write the list
    import(*zip);
    // The save failure has to be the last notice, with no "Imported" after it.
    EXPECT_TRUE(notices.last().startsWith("Could not save clips.json: ")) << notices.last().toStdString();

    // With the folder gone the same package can be written, so the success notice now appears.
    ASSERT_TRUE(QDir().rmdir(list));
    import(*zip);
    EXPECT_EQ(notices.last(), "Imported 1 shortcut.");
}
