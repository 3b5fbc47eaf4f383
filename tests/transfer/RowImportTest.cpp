/*
 * Drives spreadsheet-like rows and CSV files through the importer into a store kept in a temporary
 * folder, then checks the clips, collections, media files and the notice shown to the user. Rows
 * go in as string lists or by way of a CSV file, which ends in the same row import. Media comes
 * from a local fake HTTP server whose handler each download test sets before importing. The work
 * finishes in the background, so a test must wait for the finished callback or for a notice before
 * it reads the store. Several tests block a path on disk to see how failures are reported.
 */
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/support/FileBytes.h"
#include "core/support/FileSizeLimit.h"
#include "platform/support/WatchedFifo.h"
#include "support/FakeHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TestTime.h"
#include "transfer/CsvTransfer.h"
#include "transfer/RowImport.h"
#include "transfer/ShortcutCsv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using nubo::test::FakeHttpServer;
using nubo::test::FakeResponse;

namespace {

class RowImportTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the store needs the folder's path,
    // and the importer needs both the store and the notice string its callback writes to. Moving
    // one up or down can leave another using something not yet built.
    QTemporaryDir folder;
    Defaults defaults;
    DB db{defaults, folder.path()};
    QString notice;
    RowImport import{db, [this](const QString& text) { notice = text; }};
    FakeHttpServer server;

    void SetUp() override {
        // Starting with two known collections makes any name an import adds show up at the end of
        // the list.
        db.setClips({});
        db.setCollections({"Personal", "Work"});
    }

    // Imports the rows and waits until the importer reports that it is done, whether or not the
    // rows were stored. The parameter defaults holds collection names and hides the fixture member
    // of the same name. The assertion returns from this helper only, so after a timeout the
    // calling test still runs on and its own checks fail too.
    void run(const QList<QStringList>& rows, bool download, const QStringList& defaults = {}) {
        bool finished = false;
        import.importRowsAndDownload(rows, download, defaults, [&] { finished = true; });
        ASSERT_TRUE(nubo::test::waitFor([&] { return finished; }, 10'000));
    }

    QString attachments() const { return QDir(db.dir()).filePath("Attachments"); }
    // Hidden files are listed as well, so a temporary file with a leading dot would be counted. A
    // folder that does not exist gives an empty list.
    QStringList leftovers() const { return QDir(attachments()).entryList(QDir::Files | QDir::Hidden); }
};

}  // namespace

TEST_F(RowImportTest, ReadsRowsWithCollectionsNamesAndMediaAsText) {
    // Columns are shortcut, expansion, name, collections and media. Four of the seven rows are
    // dropped: both header rows, wherever they stand, the row with a single cell and the one whose
    // shortcut is blank.
    run({{"shortcut", "expansion"},
         {"ty", " Thanks ", " Warm thank you", "Personal"},
         {"only"},
         {"  ", "no code"},
         {"TRIGGER", "header in the middle"},
         {"\\site.web", "a", "", "Clients; ;work"},
         {"m", "", "Media", "", "https://a.example/x.png; file.mp4"}},
        false, {"Work", "personal"});

    ASSERT_EQ(db.clips().size(), 3);
    const Clip& media = db.clips()[0];   // last row first
    // With downloads off, the media cell is split at the semicolon and its parts become lines of
    // text, whether they are addresses or plain file names.
    EXPECT_EQ(media.text, "https://a.example/x.png\nfile.mp4");
    EXPECT_TRUE(media.files.isEmpty());
    EXPECT_EQ(media.directMediaPaste, false);

    const Clip& site = db.clips()[1];
    EXPECT_EQ(site.key, "/site");   // the suffix follows the primary collection, Work
    // An empty name cell falls back to the code as it was written in the row, suffix and backslash
    // included.
    EXPECT_EQ(site.name, "\\site.web");
    EXPECT_EQ(site.group, "Work");
    // The default collections come first, then the row's own. The blank part is skipped and "work"
    // is dropped because it matches "Work" without regard to case.
    EXPECT_EQ(site.groups, (QStringList{"Work", "personal", "Clients"}));

    const Clip& ty = db.clips()[2];
    EXPECT_EQ(ty.key, "/ty");
    EXPECT_EQ(ty.name, "Warm thank you");
    EXPECT_EQ(ty.text, "Thanks");
    // "personal" matches the existing "Personal", so Clients is the one new collection.
    EXPECT_EQ(db.collections(), (QStringList{"Personal", "Work", "Clients"}));
    EXPECT_EQ(notice, QString::fromUtf8("Imported 3 shortcuts \u00B7 0 media downloaded"));
}

// The rows are read and merged in the background: what the store takes
// meanwhile stays, and the rows still go before it.
TEST_F(RowImportTest, KeepsChangesTheStoreTakesWhileTheRowsAreMerged) {
    bool finished = false;
    import.importRowsAndDownload({{"ty", "Thanks", "", "Sales"}}, false, {}, [&] { finished = true; });
    // These changes land after the import has been started but before the test waits on it. A
    // merge that wrote back a copy of the store taken at the start would lose "/kept" and "Later".
    db.setClips({Clip{.key = "/kept", .name = "Kept", .group = "Work"}});
    db.setCollections({"Personal", "Work", "Later"});
    ASSERT_TRUE(nubo::test::waitFor([&] { return finished; }, 10'000));
    ASSERT_EQ(db.clips().size(), 2);
    EXPECT_EQ(db.clips()[0].key, "/ty");
    EXPECT_EQ(db.clips()[1].key, "/kept");
    EXPECT_EQ(db.collections(), (QStringList{"Personal", "Work", "Later", "Sales"}));
}

TEST_F(RowImportTest, FallsBackToImportedAndNeverChecksExistingCodes) {
    // Two rows with the same code both become clips, as the import neither merges nor replaces by
    // code.
    run({{"a", "one"}, {"a", "two"}}, false);
    ASSERT_EQ(db.clips().size(), 2);
    EXPECT_EQ(db.clips()[0].key, db.clips()[1].key);
    EXPECT_EQ(db.clips()[0].group, "Imported");
    // With no collection in the row and no defaults, the single fallback goes into group and the
    // groups list stays unset.
    EXPECT_FALSE(db.clips()[0].groups.has_value());
    EXPECT_TRUE(db.collections().contains("Imported"));
}

TEST_F(RowImportTest, DownloadsMediaIntoAttachmentsUnderOurOwnNames) {
    server.handler = [](const test::RecordedRequest& request) {
        if (request.target == "/missing.png") return FakeResponse(404, "no", "text/plain");
        // The server suggests a file name with a path that climbs out of the folder. Only its last
        // part, x.png, may survive in the stored name.
        if (request.target == "/named")
            return FakeResponse(200, "NAMED", "image/png",
                                {{"Content-Disposition", "attachment; filename=\"../../evil/x.png\""}});
        return FakeResponse(200, "DATA" + request.target, "image/png");
    };
    const QString base = server.baseURL();
    QStringList eleven;
    // Addresses run from /f0.bin to /f10.bin, one more than a row may download.
    for (int i = 0; i < 11; ++i) eleven.append(base + QString("/f%1.bin").arg(i));
    run({{"media", "", "", "", base + "/a.png;" + base + "/named"},
         {"site", base + "/page.html"},
         {"mixed", "see " + base + "/b.png"},
         {"bad", "", "", "", "ftp://host/x; local.png; " + base + "/missing.png"},
         {"many", "", "", "", eleven.join(';')}},
        true);

    ASSERT_EQ(db.clips().size(), 5);
    // Rows are stored last first, so with five rows the first is at index 4 and the last at index
    // 0.
    const Clip media = db.clips()[4];
    ASSERT_EQ(media.files.size(), 2);
    EXPECT_EQ(media.directMediaPaste, true);
    EXPECT_TRUE(media.text.isEmpty());
    for (const QString& path : media.files) EXPECT_EQ(QFileInfo(path).absolutePath(), attachments()) << path.toStdString();
    EXPECT_TRUE(QFileInfo(media.files[0]).fileName().endsWith("-a.png"));
    EXPECT_TRUE(QFileInfo(media.files[1]).fileName().endsWith("-x.png"));
    // A 36-character prefix, a dash and the five characters of "a.png" make 42. The prefix keeps
    // equal file names from different addresses apart.
    EXPECT_EQ(QFileInfo(media.files[0]).fileName().size(), 36 + 1 + 5);
    QFile first(media.files[0]);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "DATA/a.png");

    const Clip site = db.clips()[3];
    // An expansion that is nothing but an address is treated as media: the file is fetched and the
    // text emptied. An address inside a sentence, as in the next row, stays text and is not
    // fetched.
    EXPECT_EQ(site.files.size(), 1);
    EXPECT_TRUE(site.text.isEmpty());
    const Clip mixed = db.clips()[2];
    EXPECT_EQ(mixed.text, "see " + base + "/b.png");
    EXPECT_TRUE(mixed.files.isEmpty());
    EXPECT_TRUE(db.clips()[1].files.isEmpty());
    // Ten is the limit for one row. The 2 files of the first row, 1 of the second and these 10
    // give the 13 in the notice and in the folder.
    EXPECT_EQ(db.clips()[0].files.size(), 10);

    // 3 from the bad row, 1 beyond ten; the eleventh address is never asked for.
    EXPECT_EQ(notice, QString::fromUtf8("Imported 5 shortcuts \u00B7 13 media downloaded \u00B7 4 downloads failed"));
    for (const auto& request : server.requests) EXPECT_NE(request.target, "/f10.bin");
    EXPECT_EQ(leftovers().size(), 13);   // no temporary file left behind
}

TEST_F(RowImportTest, RefusesDownloadsOverTheSizeCap) {
    import.downloadPolicy().maxBytes = 8;
    server.handler = [](const test::RecordedRequest& request) {
        // With a cap of 8 bytes, "/big" sends 9 and the other two start from 8; "/streamed" is
        // then given 9 below.
        FakeResponse response(200, request.target == "/big" ? "123456789" : "12345678", "application/octet-stream");
        response.sendContentLength = request.target != "/streamed";   // the cap must hold without a length too
        if (request.target == "/streamed") response.body = "123456789";
        return response;
    };
    const QString base = server.baseURL();
    run({{"m", "", "", "", base + "/big;" + base + "/streamed;" + base + "/exact"}}, true);
    ASSERT_EQ(db.clips().size(), 1);
    // The file that remains is "/exact": a body of exactly the cap is accepted, one byte more is
    // refused.
    EXPECT_EQ(db.clips()[0].files.size(), 1);
    EXPECT_TRUE(notice.endsWith(QString::fromUtf8("1 media downloaded \u00B7 2 downloads failed"))) << notice.toStdString();
    EXPECT_EQ(leftovers().size(), 1);
}

TEST_F(RowImportTest, EndsATricklingDownloadAtTheDeadlineAndKeepsTheRow) {
    server.handler = [](const test::RecordedRequest&) {
        // One hundred bytes at 20 ms each would take about two seconds, far beyond the 300 ms
        // deadline, so the deadline has to end it.
        FakeResponse slow(200, QByteArray(100, 's'), "image/png");
        slow.trickleMs = 20;   // a byte now and then: never idle long enough to time out
        return slow;
    };
    import.downloadPolicy().deadlineMs = 300;
    run({{"m", "", "", "", server.baseURL() + "/slow.png"}}, true);
    // A failed download costs the row its file, not its place in the store.
    ASSERT_EQ(db.clips().size(), 1);
    EXPECT_TRUE(db.clips()[0].files.isEmpty());
    EXPECT_EQ(notice, QString::fromUtf8("Imported 1 shortcut \u00B7 0 media downloaded \u00B7 1 download failed"));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(RowImportTest, RefusesCodesThatCannotBeTypedAndWritesTheProfileOnce) {
    int clipWrites = 0;
    int collectionWrites = 0;
    // Connected after SetUp, so its own writes to the store are not counted.
    QObject::connect(&db, &DB::clipsChanged, [&] { ++clipWrites; });
    QObject::connect(&db, &DB::collectionsChanged, [&] { ++collectionWrites; });
    // The first five rows are refused: two hold just a trigger character, two have nothing left
    // once the suffix is taken off, and one contains a space.
    run({{"/", "slash"}, {"\\", "backslash"}, {"/.web", "suffix only"}, {"\\.media", "suffix only"},
         {"a b", "space"}, {"ok", "fine", "", "New"}, {"ok2", "fine", "", "Newer"}},
        false);
    ASSERT_EQ(db.clips().size(), 2);
    EXPECT_EQ(db.clips()[0].key, "/ok2");
    EXPECT_EQ(db.clips()[1].key, "/ok");
    EXPECT_EQ(db.collections(), (QStringList{"Personal", "Work", "New", "Newer"}));
    // The notice counts all five refusals but gives the reason for the first one only.
    EXPECT_EQ(notice, QString::fromUtf8("Imported 2 shortcuts \u00B7 0 media downloaded \u00B7 5 rows refused: "
                                        "\"/\" has nothing to type after the trigger character"));
    // Two clips and two new collections still make one change signal each, so the rows must be
    // handed over as a batch.
    EXPECT_EQ(clipWrites, 1);
    EXPECT_EQ(collectionWrites, 1);
}

// Once the downloads ended, the rows used to be merged into whichever account
// was signed in by then, pointing at the first account's media folder.
TEST_F(RowImportTest, RowsWithDownloadsNeverLandInAnAccountSignedInMeanwhile) {
    server.handler = [](const test::RecordedRequest&) { return FakeResponse(200, "PNG", "image/png"); };
    db.activateProfile("first");
    // Taken now because attachments() follows the store's current folder, which changes with the
    // profile.
    const QString firstMedia = attachments();
    bool finished = false;
    notice.clear();
    import.importRowsAndDownload({{"m", "", "", "", server.baseURL() + "/a.png"}, {"t", "text"}}, true, {},
                                 [&] { finished = true; });
    ASSERT_FALSE(finished);   // the download is under way
    db.activateProfile("second");
    // The finished callback must come even when the rows are discarded, or a caller waiting on it
    // would hang.
    ASSERT_TRUE(nubo::test::waitFor([&] { return finished; }, 10'000));
    const auto imported = [&] {
        return std::any_of(db.clips().begin(), db.clips().end(),
                           [](const Clip& clip) { return clip.key == "/m" || clip.key == "/t"; });
    };
    // The text row "/t" needs no download, yet it is dropped along with "/m": the import is
    // abandoned as a whole.
    EXPECT_FALSE(imported());
    EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();   // the other account hears nothing of it
    EXPECT_TRUE(QDir(firstMedia).entryList(QDir::Files).isEmpty());   // the download belongs to no shortcut
    // Going back shows that the rows were not slipped into the first account either.
    db.activateProfile("first");
    EXPECT_FALSE(imported());
}

// "Imported" used to be said as the rows were handed to the store, written or not.
TEST_F(RowImportTest, ImportedIsSaidOnlyOnceTheStoreHasWrittenTheRows) {
    const QString list = QDir(db.dir()).filePath(DB::clipsFile);
    // Covers the import both with and without the download step, since each has to report a
    // refused write.
    for (const bool download : {false, true}) {
        // A folder where the list belongs: the store cannot write it.
        QFile::remove(list);
        ASSERT_TRUE(QDir().mkpath(list));
        run({{"ty", "Thanks"}}, download);
        EXPECT_TRUE(notice.startsWith("Could not save clips.json: ")) << download << ": " << notice.toStdString();
        // Some reason must follow the prefix; its wording is left to the system.
        EXPECT_GT(notice.size(), QString("Could not save clips.json: ").size()) << download;
        // rmdir removes only an empty folder, so this also shows that nothing was written inside
        // it.
        ASSERT_TRUE(QDir().rmdir(list));
    }
}

TEST_F(RowImportTest, ReportsAMediaFolderThatCannotBeCreated) {
    QFile blocker(attachments());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));   // a file where the folder should be
    blocker.close();
    // The row has no media and downloads are off, yet the import still needs the folder and stores
    // nothing without it.
    run({{"a", "b"}}, false);
    EXPECT_TRUE(db.clips().isEmpty());
    EXPECT_EQ(notice, "Could not create the media folder: " + attachments() + ": " + qt_error_string(EEXIST) + ".");
}

TEST_F(RowImportTest, CsvFileRoundTripsThroughTheImport) {
    // The line break and quotes in the text force the CSV quoting to work in both directions. The
    // media path belongs to another folder, so only its file name can mean anything after export.
    Clip original{.key = "/sig", .name = "Signature", .text = "Best,\n\"Anna\"", .group = "Work",
                  .files = {"/old/profile/Attachments/logo.png"}};
    db.setClips({original});
    CsvTransfer csv(db, import, [this](const QString& text) { notice = text; });
    const QString path = QDir(folder.path()).filePath("out.csv");
    csv.exportCSV(path);
    ASSERT_TRUE(nubo::test::waitFor([&] { return notice == "Exported 1 shortcut to out.csv"; }));

    csv.importFile(path);
    // This notice is set before importFile returns, so it can be checked without waiting.
    EXPECT_EQ(notice, "Reading out.csv\u2026");
    // The original stays and the copy is added in front of it, hence two clips.
    ASSERT_TRUE(nubo::test::waitFor([&] { return db.clips().size() == 2; }, 5000));
    const Clip copy = db.clips()[0];
    EXPECT_NE(copy.id, original.id);
    EXPECT_EQ(copy.key, "/sig");
    // The exported file name is not an address, so it comes back as a last line of text rather
    // than as a file.
    EXPECT_EQ(copy.text, "Best,\n\"Anna\"\nlogo.png");
    EXPECT_EQ(copy.group, "Work");
    EXPECT_TRUE(nubo::test::waitFor([&] { return notice.startsWith("Imported 1 shortcut "); }, 5000));

    csv.exportCSV(QDir(folder.path()).filePath("no-such-folder/out.csv"));
    EXPECT_TRUE(nubo::test::waitFor([&] { return notice.startsWith("Export failed: "); })) << notice.toStdString();
}

// The export holds every shortcut: for its owner only, and a full disk says so,
// naming the file, and keeps the earlier export instead of putting a short file in its place.
TEST_F(RowImportTest, ACsvExportIsPrivateAndAFullDiskKeepsTheEarlierOne) {
    db.setClips({Clip{.key = "/sig", .text = "Best, Anna"}});
    CsvTransfer csv(db, import, [this](const QString& text) { notice = text; });
    const QString path = QDir(folder.path()).filePath("out.csv");
    csv.exportCSV(path);
    ASSERT_TRUE(nubo::test::waitFor([&] { return notice == "Exported 1 shortcut to out.csv"; }));
    EXPECT_EQ(nubo::test::fileMode(path), 0600u);

    const QByteArray earlier = nubo::test::readBytes(path);
    notice.clear();
    {
        // The limit lasts until the end of this block, so the wait has to stay inside it: the
        // export writes in the background.
        nubo::test::FileSizeLimit full(0);
        csv.exportCSV(path);
        ASSERT_TRUE(nubo::test::waitFor([&] { return !notice.isEmpty(); }));
    }
    EXPECT_EQ(notice, "Export failed: out.csv: " + qt_error_string(EFBIG)) << "named as its success is";
    EXPECT_EQ(nubo::test::readBytes(path), earlier);
}

TEST_F(RowImportTest, ACsvFileWithAQuoteNeverClosedSaysWhereTheImportStopped) {
    CsvTransfer csv(db, import, [this](const QString& text) { notice = text; });
    const QString path = QDir(folder.path()).filePath("broken.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("shortcut,expansion\n/hi,Hello\n/sig,\"Best,\n/bye,Goodbye\n/ty,Thanks\n");
    file.close();

    csv.importFile(path);
    ASSERT_TRUE(nubo::test::waitFor([&] { return notice.contains(" media downloaded"); }));
    EXPECT_EQ(notice, QString::fromUtf8("Imported 1 shortcut \u00B7 0 media downloaded \u00B7 line 3 opens a quote "
                                        "that is never closed, so nothing from there on was imported"));
    ASSERT_EQ(db.clips().size(), 1);
    EXPECT_EQ(db.clips()[0].key, "/hi");
    EXPECT_EQ(db.clips()[0].text, "Hello");
}

// A CSV import said "Imported" as it handed its rows over, before they were on
// disk: a crash at that notice lost them, and a refused write still read as done.
TEST_F(RowImportTest, ACsvImportSaysImportedOnlyOnceTheRowsAreOnDisk) {
    const QString path = QDir(folder.path()).filePath("rows.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("/hi,Hello\n");
    file.close();
    const QString list = QDir(db.dir()).filePath(DB::clipsFile);
    QStringList notices;
    // Starts true and can only turn false, so one early notice is enough to fail. The wait below
    // proves that the notice came at all.
    bool onDiskAtImported = true;
    // The window's one notice line, as both the transfer and the row import speak on it.
    const auto say = [&](const QString& text) {
        notices.append(text);
        if (text.startsWith("Imported")) onDiskAtImported = onDiskAtImported && nubo::test::readBytes(list).contains("/hi");
    };
    // A separate importer is needed because the fixture's own one reports to notice, not to this
    // list.
    RowImport rows(db, say);
    CsvTransfer csv(db, rows, say);

    csv.importFile(path);
    ASSERT_TRUE(nubo::test::waitFor([&] { return notices.last().startsWith("Imported 1 shortcut "); }, 5000))
        << notices.join(" | ").toStdString();
    EXPECT_TRUE(onDiskAtImported);

    // A folder where the list belongs: the store cannot write it.
    notices.clear();
    QFile::remove(list);
    ASSERT_TRUE(QDir().mkpath(list));
    csv.importFile(path);
    // Calling last() on the cleared list is valid because importFile has already added its
    // "Reading" notice by the time it returns.
    ASSERT_TRUE(nubo::test::waitFor([&] { return notices.last().startsWith("Could not save clips.json: "); }, 5000))
        << notices.join(" | ").toStdString();
    for (const QString& text : std::as_const(notices)) EXPECT_FALSE(text.startsWith("Imported")) << text.toStdString();
    ASSERT_TRUE(QDir().rmdir(list));
}

TEST_F(RowImportTest, ACsvFileThatCannotBeReadImportsNothingAndSaysWhy) {
    CsvTransfer csv(db, import, [this](const QString& text) { notice = text; });
    const QString latin1 = QDir(folder.path()).filePath("latin1.csv");
    QFile file(latin1);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The byte E9 starts a multi-byte sequence in UTF-8, but a comma follows it, so the text
    // cannot be decoded.
    file.write("caf\xe9,coffee\n");
    file.close();

    csv.importFile(latin1);
    ASSERT_TRUE(nubo::test::waitFor([&] { return !notice.startsWith("Reading"); }));
    EXPECT_EQ(notice, "Could not import latin1.csv: the file is not UTF-8 text.");
    csv.importFile(QDir(folder.path()).filePath("missing.csv"));
    // The "Reading" notice replaces the previous failure at once; without that, this wait would
    // end on the old message.
    ASSERT_TRUE(nubo::test::waitFor([&] { return !notice.startsWith("Reading"); }));
    EXPECT_TRUE(notice.startsWith("Could not import missing.csv: ")) << notice.toStdString();
    EXPECT_GT(notice.size(), QString("Could not import missing.csv: ").size());
    // A pipe picked as the file would hold the read for good: refused, never opened.
    const nubo::test::WatchedFifo pipe(QDir(folder.path()).filePath("pipe.csv"));
    csv.importFile(QDir(folder.path()).filePath("pipe.csv"));
    ASSERT_TRUE(nubo::test::waitFor([&] { return !notice.startsWith("Reading"); }));
    EXPECT_EQ(notice, "Could not import pipe.csv: it is a pipe, not a file.");
    EXPECT_FALSE(pipe.opened());
    // Gives rows that might still arrive late from any of the three attempts time to show up
    // before the store is checked.
    QTest::qWait(50);
    EXPECT_TRUE(db.clips().isEmpty());
}
