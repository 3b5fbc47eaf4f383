/*
 * Tests the model behind the bulk media sheet, from picked files or pasted addresses through
 * prepared drafts to the save callback. Preparing runs in the background: it copies or downloads
 * into the attachments folder, and the tests turn the event loop until isWorking() is false before
 * they look at drafts, status or files. Much of the checking is about ownership: prepared files
 * belong to the model until the drafts are saved, so a failure, a discard or the model's end must
 * leave none behind. The last test kills a child process with prepared drafts and expects the next
 * opening of the store to clear them.
 */
#include "support/TestTime.h"
#include "transfer/BulkMediaSheetModel.h"

#include "support/FakeHttpServer.h"
#include "core/WorkerPool.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/support/FileBytes.h"
#include "core/support/KilledChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace nubo;
using nubo::test::FakeHttpServer;
using nubo::test::FakeResponse;
using nubo::test::RecordedRequest;

namespace {

struct DefaultCase {
    const char* name;
    const char* code;
};

TEST(BulkMediaSheetModel, ProposesLowerCaseCodesOfAtMostTwentyCharacters) {
    // A run of other characters becomes one "-", and "/media" stands in when nothing is left. The
    // limit counts the slash: "/team-intro-video-fi" is 1 + 19 characters.
    const DefaultCase cases[] = {
        {"Summer Photo 2024", "/summer-photo-2024"},
        {"IMG_0042", "/img-0042"},
        {"Café menu", "/caf-menu"},   // é is no a-z letter
        {"!!!", "/media"},
        {"Team intro video final cut", "/team-intro-video-fi"},
        {"Summer trip to the lake", "/summer-trip-to-the-"},   // cut after the trim: may end in "-"
        {"", "/media"},
    };
    for (const DefaultCase& c : cases)
        EXPECT_EQ(BulkMediaSheetModel::defaultShortcut(QString::fromUtf8(c.name)), c.code) << c.name;
}

TEST(BulkMediaSheetModel, SplitsPastedAddressesAtSemicolonsAndLineBreaks) {
    struct Case {
        const char* text;
        QStringList entries;
    };
    // Entries are trimmed and empty ones dropped, so "three;;\t;four" gives two entries and a text
    // of separators alone gives none.
    const Case cases[] = {
        {"https://a.example/1.png; https://a.example/2.png\n\n", {"https://a.example/1.png", "https://a.example/2.png"}},
        {" one \r\ntwo\rthree;;\t;four ", {"one", "two", "three", "four"}},
        {"  \n ; \r\n", {}},
        {"not a url;ftp://x", {"not a url", "ftp://x"}},   // no check here
    };
    for (const Case& c : cases) EXPECT_EQ(BulkMediaSheetModel::pastedURLs(c.text), c.entries) << c.text;
}

class BulkMediaModelTest : public ::testing::Test {
protected:
    QTemporaryDir sources;
    QTemporaryDir profile;
    // Only the path is set here; the folder does not exist until something makes it. One test
    // relies on this to put a plain file in its place.
    QString attachments = QDir(profile.path()).filePath("Attachments");
    FakeHttpServer server;
    QList<BulkMediaDraft> saved;
    QString savedGroup;
    // Declared last, so it is built after the members it uses and destroyed before them: its
    // clean-up still finds the temporary folders.
    std::unique_ptr<BulkMediaSheetModel> model = makeModel();

    // Every model made here shares the attachments folder and the `saved` record, so a test with
    // two of them must count the files of both.
    std::unique_ptr<BulkMediaSheetModel> makeModel() {
        return std::make_unique<BulkMediaSheetModel>(
            attachments, QStringList{"Personal", "Media files"},
            [this](const QList<BulkMediaDraft>& drafts, const QString& group) {
                saved = drafts;
                savedGroup = group;
            });
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; the path comes
    // back even when the write failed.
    QString sourceFile(const QString& name, const QByteArray& data = "DATA") {
        const QString path = QDir(sources.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
        return path;
    }
    QStringList sourceFiles(int count, const QString& stem) {
        QStringList paths;
        for (int i = 1; i <= count; ++i) paths << sourceFile(QStringLiteral("%1 %2.png").arg(stem).arg(i));
        return paths;
    }
    // Starts the run and waits for its end, whether it succeeded or not; the test checks which. A
    // failed ASSERT leaves only this helper, and the test goes on.
    void prepare() {
        model->prepareMedia();
        ASSERT_TRUE(nubo::test::waitFor([&] { return !model->isWorking(); }, 15'000));
    }
    // Hidden names too: a temporary download left behind must show.
    QStringList leftovers() const { return QDir(attachments).entryList(QDir::Files | QDir::Hidden); }
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(BulkMediaModelTest, MergesPickedFilesUpToTenWithoutRepeats) {
    const QStringList eight = sourceFiles(8, "old");
    model->addPickedFiles(eight);
    EXPECT_TRUE(model->status().isEmpty());

    // The same file spelled another way is not picked twice, and nothing is said.
    const QString again = QDir(sources.path()).filePath("sub/../old 1.png");
    // The folder has to exist for "sub/../old 1.png" to lead to the file.
    QDir(sources.path()).mkdir("sub");
    model->addPickedFiles({again, eight[2]});
    EXPECT_EQ(model->pickedFiles(), eight);
    EXPECT_TRUE(model->status().isEmpty());

    // 8 + 4 is over the limit of 10, so the first two of the new files are taken, the other two
    // are dropped and the status says why.
    const QStringList four = sourceFiles(4, "new");
    model->addPickedFiles(four);
    EXPECT_EQ(model->pickedFiles(), eight + four.mid(0, 2));
    EXPECT_EQ(model->status(), "Nubo can create up to 10 media shortcuts at a time.");
    EXPECT_EQ(model->fileCounter(), "10/10");
    EXPECT_FALSE(model->canChooseFiles());

    model->removePickedFile(eight[0]);
    EXPECT_EQ(model->pickedFiles().size(), 9);
    EXPECT_TRUE(model->canChooseFiles());
}

// The limit message belongs to files that were dropped: 4 + 6 fills the list exactly and drops
// none.
TEST_F(BulkMediaModelTest, ExactlyTenPickedSaysNothing) {
    model->addPickedFiles(sourceFiles(4, "a"));
    model->addPickedFiles(sourceFiles(6, "b"));
    EXPECT_EQ(model->pickedFiles().size(), 10);
    EXPECT_TRUE(model->status().isEmpty());
}

TEST_F(BulkMediaModelTest, PrimaryButtonFollowsTheSourceTheCountAndTheDrafts) {
    EXPECT_EQ(model->primaryTitle(), "Prepare & review");
    EXPECT_FALSE(model->canSubmit());   // nothing picked
    model->setSourceMode(BulkMediaSheetModel::urlsMode);
    EXPECT_EQ(model->primaryTitle(), "Download & review");
    EXPECT_FALSE(model->canSubmit());
    model->setUrlsText("http://a.example/1.png;http://a.example/2.png\n\n");
    EXPECT_EQ(model->urlCounter(), "2/10 URLs");
    EXPECT_TRUE(model->canSubmit());
    // One address over the limit blocks the button; unlike picked files, surplus addresses are
    // kept in the text and not cut off.
    QStringList eleven;
    for (int i = 0; i < 11; ++i) eleven << QStringLiteral("http://a.example/%1.png").arg(i);
    model->setUrlsText(eleven.join('\n'));
    EXPECT_TRUE(model->urlCounterOverLimit());
    EXPECT_FALSE(model->canSubmit());

    model->setSourceMode(BulkMediaSheetModel::filesMode);
    model->addPickedFiles({sourceFile("Beach.png")});
    EXPECT_TRUE(model->canSubmit());
    // With a draft prepared the sheet is in review: the button now saves, and its title counts the
    // drafts.
    prepare();
    ASSERT_EQ(model->pending().size(), 1);
    EXPECT_EQ(model->primaryTitle(), "Save 1 shortcut");
    EXPECT_TRUE(model->canSubmit());
    model->setSourceMode(BulkMediaSheetModel::urlsMode);   // refused while reviewing
    EXPECT_EQ(model->sourceMode(), BulkMediaSheetModel::filesMode);

    const QUuid id = model->pending()[0].id;
    struct Edit {
        const char* shortcut;
        const char* name;
        bool enabled;
    };
    // A draft can be saved when its name is not blank and its code keeps something besides the
    // leading slash or backslash and the ".media" ending. The slash itself may be missing, as the
    // last row shows.
    const Edit edits[] = {
        {"/beach", "Beach", true},
        {"/beach", " \n ", false},
        {"  ", "Beach", false},
        {"/", "Beach", false},        // nothing to type after the "/"
        {"\\", "Beach", false},
        {"/.media", "Beach", false},
        {"beach", "Beach", true},
    };
    // One draft goes through all the rows, so both fields are set each time; the title must stay
    // the same even while the button is disabled.
    for (const Edit& e : edits) {
        model->setDraftShortcut(id, e.shortcut);
        model->setDraftName(id, e.name);
        EXPECT_EQ(model->canSubmit(), e.enabled) << e.shortcut << " / " << e.name;
        EXPECT_EQ(model->primaryTitle(), "Save 1 shortcut");
    }
}

TEST_F(BulkMediaModelTest, DraftCodesKeepTheirFirstTwentyCharacters) {
    model->addPickedFiles({sourceFile("a.png")});
    prepare();
    const QUuid id = model->pending()[0].id;
    // The slash and a to s make 20 characters, so the "T" is dropped.
    model->setDraftShortcut(id, "/abcdefghijklmnopqrsT");   // a 21st character typed
    EXPECT_EQ(model->pending()[0].shortcut, "/abcdefghijklmnopqrs");
    // Characters as a person sees them: one emoji with its modifier is one.
    const QString thumbs = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    // The slash, 18 x and the emoji are 20 characters to a reader but 23 UTF-16 units in a
    // QString. A cut by units would split the emoji; here only the "y" goes.
    model->setDraftShortcut(id, "/" + QString(18, 'x') + thumbs + "y");
    EXPECT_EQ(model->pending()[0].shortcut, "/" + QString(18, 'x') + thumbs);
}

TEST_F(BulkMediaModelTest, CopiesPickedFilesUnderNewNamesAndProposesDrafts) {
    model->addPickedFiles({sourceFile("Beach 24.png", "PNG1"), sourceFile("IMG_0042.tar.gz", "GZ")});
    model->setSelectedCollection("Media files");
    QStringList progress;
    // The signal may come several times for one step, so each text is noted once and the empty
    // ones between runs are skipped.
    QObject::connect(model.get(), &BulkMediaSheetModel::changed, [&] {
        if (!model->progress().isEmpty() && !progress.contains(model->progress())) progress << model->progress();
    });
    prepare();

    EXPECT_EQ(progress, (QStringList{"Preparing file 1 of 2…", "Preparing file 2 of 2…"}));
    ASSERT_EQ(model->pending().size(), 2);
    const BulkMediaDraft& beach = model->pending()[0];
    EXPECT_EQ(beach.name, "Beach 24");
    EXPECT_EQ(beach.shortcut, "/beach-24");
    EXPECT_EQ(QFileInfo(beach.mediaPath).absolutePath(), QDir(attachments).absolutePath());
    // The stored name is a 36-character prefix, a hyphen and the original name, so two sources
    // with the same name do not collide. toUpper leaves digits and hyphens alone, so the
    // comparison below fails only on a lower-case letter in the prefix.
    const QString fileName = QFileInfo(beach.mediaPath).fileName();
    EXPECT_TRUE(fileName.endsWith("-Beach 24.png")) << fileName.toStdString();
    EXPECT_EQ(fileName.left(36), fileName.left(36).toUpper());
    EXPECT_EQ(contents(beach.mediaPath), "PNG1");
    // Only the last extension is taken off: "IMG_0042.tar.gz" keeps its ".tar".
    EXPECT_EQ(model->pending()[1].name, "IMG_0042.tar");
    EXPECT_NE(model->pending()[0].id, model->pending()[1].id);

    EXPECT_EQ(model->status(), "Media ready. Edit shortcut names, then save.");
    EXPECT_TRUE(model->statusIsSuccess());
    EXPECT_TRUE(model->pickedFiles().isEmpty());
    EXPECT_TRUE(model->progress().isEmpty());

    // Saving hands the drafts to the callback and passes the files on to whoever stores them, so
    // the model's end must no longer delete them.
    model->submit();
    EXPECT_TRUE(model->didSave());
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].mediaPath, beach.mediaPath);
    EXPECT_EQ(savedGroup, "Media files");
    model.reset();   // a saved sheet keeps its files
    EXPECT_EQ(leftovers().size(), 2);
}

TEST_F(BulkMediaModelTest, ACopyErrorRemovesEveryFileOfTheRunAndKeepsTheInputs) {
    QStringList picked = sourceFiles(3, "photo");
    model->addPickedFiles(picked);
    // The first two files can still be copied, so the empty folder below shows that copies already
    // made are taken back when a later one fails.
    QFile::remove(picked[2]);   // gone between picking and preparing
    prepare();
    EXPECT_TRUE(model->pending().isEmpty());
    EXPECT_EQ(model->pickedFiles(), picked);
    EXPECT_TRUE(model->status().contains("photo 3.png")) << model->status().toStdString();
    EXPECT_FALSE(model->statusIsSuccess());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();

    // The failure speaks of those picks: it stays while they do, and goes with the missing file.
    model->addPickedFiles({picked[0]});
    EXPECT_TRUE(model->status().contains("photo 3.png"));
    model->removePickedFile(picked[2]);
    EXPECT_TRUE(model->status().isEmpty()) << model->status().toStdString();
    EXPECT_FALSE(model->lastFailure());
}

TEST_F(BulkMediaModelTest, AnAttachmentsFolderThatCannotBeMadeIsNamedWithTheReason) {
    QFile blocker(attachments);   // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    model->addPickedFiles(sourceFiles(1, "photo"));
    prepare();
    EXPECT_TRUE(model->pending().isEmpty());
    // The status is the folder's path, the system's own text for "already exists" and a full stop.
    // It is built with qt_error_string here because that text depends on the system.
    EXPECT_EQ(model->status(), attachments + ": " + qt_error_string(EEXIST) + ".");
    EXPECT_FALSE(model->statusIsSuccess());
}

TEST_F(BulkMediaModelTest, NothingToPrepareSaysSo) {
    // The button is disabled with nothing picked, but the call itself must also end in a proper
    // failure and not in an empty review.
    prepare();
    ASSERT_TRUE(model->lastFailure());
    EXPECT_EQ(model->lastFailure()->domain, "WexaBulkMedia");
    EXPECT_EQ(model->lastFailure()->code, 3);
    EXPECT_EQ(model->status(), "No media files were added.");
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(BulkMediaModelTest, AFailedDownloadStopsTheRunAndDeletesWhatItFetched) {
    // The third address alone fails, so there are two finished downloads to take back and one
    // address still to come.
    server.handler = [](const RecordedRequest& r) {
        if (r.target == "/3.png") return FakeResponse(404, "no", "text/plain");
        return FakeResponse(200, "IMG" + r.target, "image/png");
    };
    const QString base = server.baseURL();
    model->setSourceMode(BulkMediaSheetModel::urlsMode);
    // Line breaks and a semicolon are mixed on purpose: the text must come back unchanged after
    // the failure, not rebuilt from its entries.
    const QString text = base + "/1.png\n" + base + "/2.png;" + base + "/3.png\n" + base + "/4.png";
    model->setUrlsText(text);
    prepare();

    ASSERT_TRUE(model->lastFailure());
    EXPECT_EQ(model->lastFailure()->code, 404);
    EXPECT_EQ(model->status(), "Download failed for 127.0.0.1 (HTTP 404).");
    // Addresses are fetched one after another, which is why the count shows where the run stopped.
    EXPECT_EQ(server.requests.size(), 3);   // the fourth is never tried
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
    EXPECT_TRUE(model->pending().isEmpty());
    EXPECT_EQ(model->urlsText(), text);
    EXPECT_TRUE(model->progress().isEmpty());

    // Another choice of source leaves the addresses, and what was said of them, as they are;
    // new addresses make the failure stale.
    model->setSourceMode(BulkMediaSheetModel::filesMode);
    model->addPickedFiles({sourceFile("a.png")});
    model->setSourceMode(BulkMediaSheetModel::urlsMode);
    EXPECT_EQ(model->status(), "Download failed for 127.0.0.1 (HTTP 404).");
    model->setUrlsText(base + "/1.png");
    EXPECT_TRUE(model->status().isEmpty()) << model->status().toStdString();
    EXPECT_FALSE(model->lastFailure());
}

TEST_F(BulkMediaModelTest, AnAddressThatIsNotWebIsRefusedBeforeItIsSent) {
    const QString base = server.baseURL();
    server.handler = [](const RecordedRequest&) { return FakeResponse(200, "IMG", "image/png"); };
    model->setSourceMode(BulkMediaSheetModel::urlsMode);
    // The bad address stands between two good ones: the first is fetched and its file deleted
    // again, the second is refused without a request, and the third is not reached.
    model->setUrlsText(base + "/first.png\nftp://files.example/x.png\n" + base + "/never.png");
    prepare();
    ASSERT_TRUE(model->lastFailure());
    EXPECT_EQ(model->lastFailure()->code, 1);
    EXPECT_EQ(model->status(), "Invalid media URL: ftp://files.example/x.png");
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(leftovers().isEmpty());

    model->setUrlsText("ftp://files.example/x.png");
    prepare();
    EXPECT_EQ(model->lastFailure()->code, 1);
    EXPECT_EQ(server.requests.size(), 1);   // nothing more was sent
}

TEST_F(BulkMediaModelTest, NamesDownloadsAfterTheServerTheAddressOrTheirPosition) {
    // The answers cover each source of a name: a plain filename, an encoded filename* that wins
    // over the plain "x.jpg" beside it, and no header at all.
    server.handler = [](const RecordedRequest& r) {
        if (r.target == "/plain")
            return FakeResponse(200, "A", "image/png", {{"Content-Disposition", "attachment; filename=\"Beach day.png\""}});
        if (r.target == "/encoded")
            return FakeResponse(200, "B", "image/jpeg",
                                {{"Content-Disposition",
                                  "attachment; filename=\"x.jpg\"; filename*=UTF-8''Caf%C3%A9%20menu.jpg"}});
        return FakeResponse(200, "C", "video/mp4");
    };
    const QString base = server.baseURL();
    model->setSourceMode(BulkMediaSheetModel::urlsMode);
    // Without a header the name comes from the path, "intro.mp4" giving "intro". The bare server
    // address has no path either, so the fourth entry is named by its position, "media-4". The
    // drafts keep the order of the addresses.
    model->setUrlsText(base + "/plain;" + base + "/encoded;" + base + "/clips/intro.mp4;" + base);
    prepare();
    ASSERT_EQ(model->pending().size(), 4) << model->status().toStdString();
    const QList<BulkMediaDraft>& drafts = model->pending();
    EXPECT_EQ(drafts[0].name, "Beach day");
    EXPECT_EQ(drafts[0].shortcut, "/beach-day");
    EXPECT_EQ(drafts[1].name, QString::fromUtf8("Café menu"));
    EXPECT_TRUE(drafts[1].mediaPath.endsWith(QString::fromUtf8("-Café menu.jpg"))) << drafts[1].mediaPath.toStdString();
    EXPECT_EQ(drafts[1].fileName, QString::fromUtf8("Café menu.jpg"));   // what its remove button names
    EXPECT_EQ(drafts[2].name, "intro");
    EXPECT_EQ(drafts[3].name, "media-4");
    EXPECT_EQ(drafts[3].shortcut, "/media-4");
    EXPECT_TRUE(model->urlsText().isEmpty());
    EXPECT_EQ(leftovers().size(), 4);
}

TEST_F(BulkMediaModelTest, DownloadsAreCappedAtTheLimitItself) {
    server.handler = [](const RecordedRequest& r) {
        // With a cap of 8, "/exact" sends 8 bytes and must pass, while "/over" sends 9 and must
        // fail: the limit itself is allowed.
        FakeResponse response(200, QByteArray(r.target == "/over" ? 9 : 8, 'x'), "image/png");
        response.sendContentLength = false;   // the cap holds while the bytes arrive
        return response;
    };
    model->downloadPolicy().maxBytes = 8;
    model->setSourceMode(BulkMediaSheetModel::urlsMode);
    model->setUrlsText(server.baseURL() + "/exact");
    prepare();
    ASSERT_EQ(model->pending().size(), 1) << model->status().toStdString();
    EXPECT_EQ(contents(model->pending()[0].mediaPath).size(), 8);

    // A second model is needed because the first is in review now, holding a draft and its file.
    auto second = makeModel();
    second->downloadPolicy().maxBytes = 8;
    second->setSourceMode(BulkMediaSheetModel::urlsMode);
    second->setUrlsText(server.baseURL() + "/exact;" + server.baseURL() + "/over");
    second->prepareMedia();
    ASSERT_TRUE(nubo::test::waitFor([&] { return !second->isWorking(); }, 15'000));
    ASSERT_TRUE(second->lastFailure());
    // The message keeps its 500 MB wording under the lowered cap, so it does not follow maxBytes.
    EXPECT_EQ(second->lastFailure()->code, 2);
    EXPECT_EQ(second->status(), "A media file is over the 500 MB limit.");
    // The second model fetched "/exact" too before it failed; that copy is gone, and the first
    // model's file in the same folder is untouched.
    EXPECT_EQ(leftovers().size(), 1);   // only the first model's file
}

TEST_F(BulkMediaModelTest, DiscardedDraftsTakeTheirFilesWithThem) {
    model->addPickedFiles(sourceFiles(3, "clip"));
    prepare();
    ASSERT_EQ(leftovers().size(), 3);

    // A copy, not a reference: removeDraft takes the entry out of the list, and its path is still
    // needed afterwards.
    const BulkMediaDraft first = model->pending()[0];
    model->removeDraft(first.id);
    EXPECT_FALSE(QFile::exists(first.mediaPath));
    EXPECT_EQ(model->pending().size(), 2);

    // Clean-up deletes the files but leaves the drafts listed, so the model must cope with drafts
    // whose files are already gone, both here and in the loop below.
    model->cleanup();   // Cancel
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_EQ(model->pending().size(), 2);
    model->cleanup();   // the closing runs it again and finds nothing

    // Removing every draft returns to choosing with the inputs emptied.
    while (!model->pending().isEmpty()) model->removeDraft(model->pending()[0].id);
    EXPECT_TRUE(model->pickedFiles().isEmpty());
    // The source cannot be changed during a review, so a change that takes effect shows the review
    // is over.
    model->setSourceMode(BulkMediaSheetModel::urlsMode);
    EXPECT_EQ(model->sourceMode(), BulkMediaSheetModel::urlsMode);

    // A sheet that goes away unsaved deletes what it prepared.
    auto other = makeModel();
    other->addPickedFiles(sourceFiles(2, "more"));
    other->prepareMedia();
    ASSERT_TRUE(nubo::test::waitFor([&] { return !other->isWorking(); }, 15'000));
    ASSERT_EQ(leftovers().size(), 2);
    // The destructor does the same clean-up without a call to cleanup().
    other.reset();
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(BulkMediaModelTest, ASheetGoneDuringTheCopyLeavesNoFileBehind) {
    // 32 MB gives the copy enough work to be still under way when the model is destroyed.
    model->addPickedFiles({sourceFile("big.mov", QByteArray(32 * 1024 * 1024, 'v')), sourceFile("small.png")});
    model->prepareMedia();
    ASSERT_TRUE(model->isWorking());
    model.reset();
    // The worker may outlive the model, so the folder is checked only after the pool has finished
    // and the events it posted have been handled; an earlier look could miss a file written late.
    workerPool()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
}

}  // namespace

namespace {

// The files a bulk sheet prepared for drafts it never saved, because the
// program was killed with the sheet open, are gone once the program has
// started again. The sheet runs in a child process, ended with SIGKILL once
// its drafts are ready.
TEST(BulkMediaSheetModelKilled, FilesPreparedForDraftsNeverSavedGoAtTheNextStart) {
    // This body runs twice: the parent starts the test program again with a filter for this test,
    // and in that child childJob returns the arguments, so the child takes the branch below and
    // the parent skips it.
    static const char childMarker[] = "NUBO_TEST_KILLED_BULK";
    if (const auto job = nubo::test::childJob(childMarker)) {
        // The arguments come in the order startChild lists them: the attachments folder, the
        // journal file, then the files to pick.
        BulkMediaSheetModel model(job->value(0), {}, {});
        // Set before anything is prepared, so the copies are on record when the kill comes and no
        // destructor runs.
        model.setCopiesJournal(job->value(1));
        model.addPickedFiles(job->mid(2));
        model.prepareMedia();
        nubo::test::waitFor([] { return false; }, 600'000);   // the sheet stays open
        return;
    }
    QTemporaryDir profile;
    const QString media = profile.filePath(DB::attachmentsFolder);
    // Lists every kind of entry, hidden ones and folders too, so nothing left behind escapes the
    // check.
    const auto left = [&] { return QDir(media).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    QTemporaryDir sources;
    nubo::test::writeBytes(sources.filePath("a.png"), "a");
    nubo::test::writeBytes(sources.filePath("b.mov"), "b");

    QProcess child;
    nubo::test::startChild(child, childMarker,
                           {media, profile.filePath(DB::unsavedCopiesFile), sources.filePath("a.png"),
                            sources.filePath("b.mov")},
                           "BulkMediaSheetModelKilled.*");
    // A failed ASSERT returns from the test early; the guard then ends the child, which would
    // otherwise keep waiting. After a normal end it finds the child already finished.
    const auto closing = qScopeGuard([&] {
        child.kill();
        child.waitForFinished();
    });
    // Two entries alone are not enough, since one may be a ".download-" file still being written;
    // the child is ready when both have their final names.
    ASSERT_TRUE(nubo::test::waitFor([&] { return left().size() == 2 && left().filter(".download-").isEmpty(); }, 30'000));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(nubo::test::scaledMs(10'000)));
    {
        Defaults defaults;   // in memory
        // Opening the store on the same profile plays the next start: it finds the journal there
        // and removes the files no saved clip took over. The block closes it again before the
        // folder is checked.
        DB db(defaults, profile.path());
    }
    EXPECT_TRUE(left().isEmpty()) << left().join(",").toStdString();
}

}  // namespace
