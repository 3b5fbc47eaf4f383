#include "core/AtomicFile.h"
#include "core/SayOnceWritten.h"
#include "core/UnsavedFiles.h"
#include "core/support/FileSizeLimit.h"
#include "marketplace/MarketplaceActions.h"
#include "marketplace/MarketplaceStore.h"
#include "support/TestApplication.h"
#include "trigger/TriggerContext.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

struct WriteFailureNotice : ::testing::Test, protected test::TestApplication {
    WriteFailureNotice() : test::TestApplication(false) {}
};

}  // namespace

// A full disk refuses what the user was doing first, then the settings written
// beside it: the notice keeps the first failure, which says what was lost; a
// failure for another reason, or with nothing shown, is still said.
TEST_F(WriteFailureNotice, AFailureTheLineAlreadyExplainsKeepsTheFirstNotice) {
    const QString full = QStringLiteral("No space left on device");
    const QString shared = QStringLiteral("Nubo could not prepare the collection package. ") + full;
    app->state().setNotice(shared);
    emit defaults.writeFailed(QStringLiteral("defaults.json"), full);
    EXPECT_EQ(app->state().notice(), shared);

    emit defaults.writeFailed(QStringLiteral("defaults.json"), QStringLiteral("Permission denied"));
    EXPECT_EQ(app->state().notice(), AtomicFile::notSavedMessage(QStringLiteral("defaults.json"), QStringLiteral("Permission denied")));

    app->state().setNotice({});
    emit defaults.writeFailed(QStringLiteral("defaults.json"), full);
    EXPECT_EQ(app->state().notice(), AtomicFile::notSavedMessage(QStringLiteral("defaults.json"), full));
}

// On a full disk the settings failed first and the shortcuts' file after them
// was never named: the line gave the reason already, so the user did not learn
// their shortcuts were not saved. Every file that fails for that reason joins it.
TEST_F(WriteFailureNotice, EveryFileNotSavedForTheReasonShownIsNamed) {
    waitUntilLoaded();
    DB& db = app->db();
    db.flush();   // what the start wrote lands first
    QCoreApplication::processEvents();
    app->state().setNotice({});
    // An action that waits for its write says what the store's own line says.
    const FileQueue::Mark before = db.writeMark();
    QStringList said;
    {
        nubo::test::FileSizeLimit full(0);
        db.setClips(db.clips() + QList<Clip>{Clip{.key = "/lost"}});
        db.setCollectionRecords({CollectionRecord{.collection = "Clients", .name = "Lost"}});
        sayOnceWritten(db, before, &app->state(), "Shortcut saved", [&](const QString& text) {
            said << text;
            app->setNotice(text);
        });
        db.flush();
    }
    const QStringList files{DB::clipsFile, DB::recordsFile};
    const QString both = AtomicFile::notSavedMessage(files, qt_error_string(EFBIG));
    ASSERT_TRUE(nubo::test::waitFor([&] { return !said.isEmpty(); }));
    EXPECT_EQ(said, QStringList{both});
    EXPECT_EQ(app->state().notice(), both);

    // Named once, and a third file joins; another reason starts a line of its own.
    emit defaults.writeFailed(DB::clipsFile, qt_error_string(EFBIG));
    EXPECT_EQ(app->state().notice(), both);
    emit defaults.writeFailed(QStringLiteral("defaults.json"), qt_error_string(EFBIG));
    EXPECT_EQ(app->state().notice(),
              AtomicFile::notSavedMessage(files + QStringList{"defaults.json"}, qt_error_string(EFBIG)));
    emit defaults.writeFailed(QStringLiteral("defaults.json"), QStringLiteral("Permission denied"));
    EXPECT_EQ(app->state().notice(), AtomicFile::notSavedMessage(QStringLiteral("defaults.json"), QStringLiteral("Permission denied")));
}

// A builder Publish on a full disk named the shortcuts' files but not the
// settings that failed after them: its line ends "The listing was not
// published.", so it did not read as a line that only names files. Whatever
// the line says around them, every file that failed is named.
TEST(WriteFailureNoticeRoads, EveryFileThatFailedIsNamedWhateverTheLineSaysAroundThem) {
    const QString full = qt_error_string(EFBIG);
    const QString notPublished = QStringLiteral(" The listing was not published.");
    const QString kept = QStringLiteral(" kept.");
    struct Road {
        const char* name;
        std::function<void(MarketplaceActions&)> act;
        QStringList files;   // what the road itself fails to write
        QString ending;
    };
    const Road roads[] = {
        {"builder add", [](MarketplaceActions& a) { a.commitGeneratedCollection({Clip{.key = "/q"}}, "Sales", std::nullopt, 0); },
         {DB::clipsFile, DB::collectionsFile}, kept},
        {"builder publish", [](MarketplaceActions& a) { a.commitGeneratedCollection({Clip{.key = "/p"}}, "Sales", QString("P"), 5); },
         {DB::clipsFile, DB::collectionsFile}, notPublished},
        {"marketplace publish", [](MarketplaceActions& a) { a.publishMarketplaceCollection("Work", "Work pack", 0); },
         {MarketplaceStore::fileName}, notPublished},
        {"starter pack", [](MarketplaceActions& a) { a.installMarketplacePack("emoticons"); },
         {DB::clipsFile}, kept},
    };
    for (const Road& road : roads) {
        test::TestApplication run(/*withWindow=*/false, /*settingsOnDisk=*/true);
        run.waitUntilLoaded();
        DB& db = run.app->db();
        run.app->marketplace().load(db.dir());   // what the window does for the profile it opens
        db.setClips({Clip{.key = "/a", .group = "Work"}});
        db.flush();
        ASSERT_TRUE(run.defaults.flush());
        QCoreApplication::processEvents();
        run.app->state().setNotice({});
        const auto notice = [&] { return run.app->state().notice(); };
        nubo::test::FileSizeLimit limit(0);
        road.act(run.app->marketplaceActions());
        // The road's files land one by one, each joining the line as it fails.
        const auto namesAll = [&](const QStringList& files) {
            return notice().endsWith(road.ending) &&
                   std::all_of(files.cbegin(), files.cend(), [&](const QString& file) { return notice().contains(file); });
        };
        EXPECT_TRUE(nubo::test::waitFor([&] { return namesAll(road.files); })) << road.name << ": " << notice().toStdString();
        // The settings written a moment later fail for the same reason.
        run.defaults.setString(QStringLiteral("probe"), QStringLiteral("after"));
        EXPECT_FALSE(run.defaults.flush()) << road.name;
        EXPECT_TRUE(nubo::test::waitFor([&] { return namesAll(road.files + QStringList{QStringLiteral("defaults.json")}); }))
            << road.name << ": " << notice().toStdString();
        EXPECT_TRUE(notice().startsWith(QStringLiteral("Could not save ")) && notice().contains(full) &&
                    notice().endsWith(road.ending))
            << road.name << ": " << notice().toStdString();
    }
}

namespace {

struct NewAccountOnAFullDisk : ::testing::Test, protected test::TestApplication {};

}  // namespace

// A new account on a full disk: the notice named only the marketplace's
// listings, a file that had never existed (its load wrote it back, and the
// line then kept the reason it gave), while the library's files had failed
// too. Nothing unchanged is written, and every file that failed is named.
TEST_F(NewAccountOnAFullDisk, TheNoticeNamesEveryFileThatFailed) {
    const QString full = qt_error_string(EFBIG);
    {
        nubo::test::FileSizeLimit limit(0);
        signIn("newcomer");
        app->db().flush();
        // The line follows each failure as it lands; it ends naming them all.
        ASSERT_TRUE(nubo::test::waitFor([&] {
            return app->state().notice().contains(DB::clipsFile) && app->state().notice() == UnsavedFiles::notice(full);
        })) << app->state().notice().toStdString();
    }
    const QString notice = app->state().notice();
    EXPECT_TRUE(notice.contains(DB::collectionsFile)) << notice.toStdString();
    EXPECT_FALSE(notice.contains(MarketplaceStore::fileName)) << notice.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(app->db().dir()).filePath(MarketplaceStore::fileName)));
}
