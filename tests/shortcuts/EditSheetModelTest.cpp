/*
 * Exercises the model behind the shortcut editing sheet by filling in its form through setters and
 * reading back the shortcut, notices and refusals it gives. Tests of the plain form fields pass a
 * folder that is not used, while those about attachments work in temporary folders with files on
 * disk. Copies and downloads run in the background, so a test starts one, checks the busy state at
 * once, and then waits before it looks at the results. The last test runs its own body a second
 * time in a child process, which is killed to leave unsaved copies behind for the next start of
 * the database.
 */
#include "shortcuts/editor/EditSheetModel.h"

#include "core/ClipArrayWriter.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/LeftoverJournal.h"
#include "core/WorkerPool.h"
#include "core/support/FileBytes.h"
#include "core/support/KilledChild.h"

#include "support/FakeHttpServer.h"
#include "support/TestTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace nubo {
namespace {

// The order matters: further collections come back in this order, not in the order they were
// ticked. "Gone", used below, must stay out of this list.
const QStringList collections{"Work", "Archive", "Clients", "Media files", "Imported"};

// Picked files are copied in the background; this waits for the copies.
void attach(EditSheetModel& model, const QStringList& paths) {
    // addFiles() returns before the copies exist. A failed ASSERT in a helper leaves only the
    // helper, so after a timeout the calling test still runs on with the files it has.
    model.addFiles(paths);
    ASSERT_TRUE(test::waitFor([&] { return !model.copyingFiles(); }));
}

// One filled-in form and the shortcut expected from it. An empty item stands for a new shortcut.
// An empty wantGroups means the clip has no list of collections at all, just its primary one,
// which is not the same as an empty list.
struct SaveCase {
    const char* label;
    std::optional<Clip> item;
    QString key, name, group;
    QStringList additional;
    QString wantKey, wantName, wantGroup;
    std::optional<QStringList> wantGroups;
};

// The code is trimmed, its leading backslash becomes a slash, and its suffix follows the primary
// collection. "  /Promo.web  " in "Media files" loses the spaces, swaps ".web" for ".media" and
// ends as "/Promo.media", with its capital kept.
TEST(EditSheetModel, BuildsTheFinishedShortcutFromTheForm) {
    // The same shortcut with and without its collection's suffix. The first gains ".media" on
    // saving although its collection stays the same; the second loses it by moving to "Work".
    const Clip cat{.key = "/cat", .text = "meow", .group = "Media files"};
    const Clip catMedia{.key = "/cat.media", .text = "meow", .group = "Media files"};
    // A blank name falls back to the finished code, and a blank collection to "Imported". That
    // fallback is put in front of the further choices without merging, so ticking "Imported" alone
    // gives it twice.
    const SaveCase cases[] = {
        {"blank name, no collection", {}, "thanks", "", "", {}, "/thanks", "/thanks", "Imported", std::nullopt},
        {"backslash code", {}, "\\hello", "Hello", "", {}, "/hello", "Hello", "Imported", std::nullopt},
        {"suffix of the collection", {}, "  /Promo.web  ", "Promo", "Media files", {}, "/Promo.media", "Promo", "Media files", std::nullopt},
        {"name of spaces", {}, "\\x", "   ", "Work", {}, "/x", "/x", "Work", std::nullopt},
        {"name trimmed", {}, "\\x", "  X  ", "Work", {}, "/x", "X", "Work", std::nullopt},
        {"further collections in offered order", {}, "\\x", "X", "Work", {"Clients", "Archive"}, "/x", "X", "Work",
         QStringList{"Work", "Archive", "Clients"}},
        {"no primary, one further", {}, "\\x", "X", "", {"Work"}, "/x", "X", "Imported", QStringList{"Imported", "Work"}},
        {"no primary, further Imported repeats", {}, "\\x", "X", "", {"Imported"}, "/x", "X", "Imported",
         QStringList{"Imported", "Imported"}},
        {"stored code gains the suffix", cat, "\\cat", "Cat", "Media files", {}, "/cat.media", "Cat", "Media files", std::nullopt},
        {"stored code loses the suffix", catMedia, "\\cat.media", "Cat", "Work", {}, "/cat", "Cat", "Work", std::nullopt},
    };
    for (const auto& c : cases) {
        EditSheetModel model(c.item, collections, "/tmp/unused", "");
        model.setKey(c.key);
        model.setName(c.name);
        model.setText("Thank you!");
        model.setGroup(c.group);
        // The row with two further choices ticks "Clients" before "Archive" and still expects
        // "Archive" first, which proves that the offered order wins.
        for (const QString& name : c.additional) model.setAdditionalGroup(name, true);
        const Clip clip = model.finishedClip();
        EXPECT_EQ(clip.key, c.wantKey) << c.label;
        EXPECT_EQ(clip.name, c.wantName) << c.label;
        EXPECT_EQ(clip.group, c.wantGroup) << c.label;
        EXPECT_EQ(clip.groups, c.wantGroups) << c.label;
        EXPECT_EQ(clip.text, "Thank you!") << c.label;
        // Only an edited shortcut has an earlier id to compare. It must survive a change of code,
        // as when "/cat" becomes "/cat.media".
        if (c.item) {
            EXPECT_EQ(clip.id, c.item->id) << c.label;
        }
    }
}

// An empty refusal means that the save may go ahead. Codes are compared in their finished form,
// after trimming and after the suffix is added, and without regard to case.
TEST(EditSheetModel, RefusesACodeThatIsTakenOrCannotBeTyped) {
    const QString taken = QStringLiteral("That shortcut already exists. Change the code or remove the old shortcut first.");
    const Clip meet{.key = "/meet", .text = "Zoom link"};
    // These two differ only in case, so they clash under today's comparison. Editing one of them
    // without touching its code must still be possible.
    const Clip twinA{.key = "/dup", .text = "a"}, twinB{.key = "/DUP", .text = "b"};   // from an older profile
    const Clip built{.key = "/rdq-acme-12/05 \"rush\"", .text = "r"};   // a builder command's, from a typed value
    // "/web.web" is there for the row that types "\web" in "Websites & URLs": the bare code is
    // free, but it becomes "/web.web" once the suffix is added.
    const QList<Clip> stored{meet, twinA, twinB, Clip{.key = "/web.web", .text = "w"}, built};
    const QString spaced = QStringLiteral("That code cannot be typed: it contains a space, which ends a trigger. "
                                          "Change the code first.");
    struct Case { const char* label; std::optional<Clip> item; QString key; QString group; QString refusal; };
    // The space check comes before the check for a taken code: a new shortcut with the stored
    // untypable code is told about the space, not about the clash. The exception for an untypable
    // code holds only for the exact stored spelling, so "RDQ" in place of "rdq" is refused,
    // whereas "/meet" may be retyped as "\Meet" by its own shortcut. The space after "/MEET " is
    // trimmed away first and does not count.
    const Case cases[] = {
        {"new code taken", {}, "\\meet", "", taken},
        {"taken in another case", {}, "/MEET ", "", taken},
        {"free code", {}, "\\meeting", "", ""},
        {"the shortcut keeps its own code", meet, "\\Meet", "", ""},
        {"another shortcut moves onto it", twinA, "\\meet", "", taken},
        {"an old twin keeps its code", twinA, "\\dup", "", ""},
        {"taken once the collection's suffix is added", {}, "\\web", "Websites & URLs", taken},
        {"space", {}, "\\my code", "", spaced},
        {"tab", {}, "\\my	code", "", spaced},
        {"an untypable code left as stored", built, "\\rdq-acme-12/05 \"rush\"", "", ""},
        {"an untypable code changed", built, "\\rdq-acme-12/06 \"rush\"", "", spaced},
        {"an untypable code in another case", built, "\\RDQ-acme-12/05 \"rush\"", "", spaced},
        {"another shortcut moves onto an untypable code", meet, "\\rdq-acme-12/05 \"rush\"", "", spaced},
        {"a new shortcut with that code", {}, "\\rdq-acme-12/05 \"rush\"", "", spaced},
    };
    for (const auto& c : cases) {
        EditSheetModel model(c.item, {"Websites & URLs"}, "/tmp/unused", "");
        // Gives the model the shortcuts to compare the code with, the edited one included; the
        // model has to leave that one out of the clash itself.
        model.setStoredClips(stored);
        model.setKey(c.key);
        model.setText("x");
        model.setGroup(c.group);
        EXPECT_EQ(model.saveRefusal(), c.refusal) << c.label;
    }
}

// The stored values are chosen so that each one either has to survive the edit, be normalised or
// be dropped; the form has no setter called here for most of them.
TEST(EditSheetModel, EditingStartsFromTheStoredShortcutAndKeepsWhatTheFormDoesNotShow) {
    const Clip stored{.key = "/thanks", .name = "Thanks", .text = "Thank you!", .group = "Work",
                      .files = {"/a.png"}, .directMediaPaste = std::nullopt, .groups = QStringList{"Work", "work", "Gone", "Clients"},
                      .appBundleIdentifier = "org.example.app", .appPath = "/usr/share/applications/x.desktop",
                      .isMathResult = true, .webURL = "https://example.com", .defaultMediaArticle = "Cat"};
    EditSheetModel model(stored, collections, "/tmp/unused", "Archive");
    EXPECT_EQ(model.title(), "Edit shortcut");
    EXPECT_EQ(model.key(), "\\thanks");
    EXPECT_EQ(model.group(), "Work");
    // "Work" is the primary collection, so it is left out, and so is "work", which differs only in
    // case. "Gone" is still listed at this point although it is not on offer; it drops out when
    // the finished shortcut is built.
    EXPECT_EQ(model.additionalGroups(), (QStringList{"Gone", "Clients"}));
    EXPECT_FALSE(model.directMediaPaste());
    EXPECT_TRUE(model.showsWebURL());

    model.setWebURL("");   // an emptied address keeps the stored one
    const Clip saved = model.finishedClip();
    EXPECT_EQ(saved.id, stored.id);
    EXPECT_EQ(saved.key, "/thanks");
    EXPECT_EQ(saved.groups, (QStringList{"Work", "Clients"}));   // "Gone" is not offered any more
    EXPECT_EQ(saved.webURL, "https://example.com");
    EXPECT_EQ(saved.appBundleIdentifier, stored.appBundleIdentifier);
    EXPECT_EQ(saved.appPath, stored.appPath);
    EXPECT_EQ(saved.defaultMediaArticle, stored.defaultMediaArticle);
    // The exception among the kept fields: a shortcut saved from the form no longer counts as a
    // math result.
    EXPECT_EQ(saved.isMathResult, std::nullopt);
    // The stored value was unset and read as off. Saving writes that out as an explicit false.
    EXPECT_EQ(saved.directMediaPaste, false);

    // The starting collection applies to new shortcuts only. The model above was given "Archive"
    // as well, yet it kept the stored "Work".
    EditSheetModel fresh(std::nullopt, collections, "/tmp/unused", "Archive");
    EXPECT_EQ(fresh.title(), "New shortcut");
    EXPECT_EQ(fresh.group(), "Archive");
    EXPECT_FALSE(fresh.showsWebURL());
    EXPECT_EQ(fresh.finishedClip().webURL, std::nullopt);
}

TEST(EditSheetModel, SavingNeedsACodeAndTextOrAnAttachment) {
    QTemporaryDir dir;
    QFile source(dir.filePath("a.txt"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("x");
    source.close();

    // The attachments folder does not exist yet, so the first copy depends on the model creating
    // it.
    EditSheetModel model(std::nullopt, collections, dir.filePath("Attachments"), "");
    EXPECT_FALSE(model.canSave());
    model.setKey(" \n ");
    model.setText("Hi");
    EXPECT_FALSE(model.canSave());
    // Nothing to type after the trigger character: refused.
    for (const char* bare : {"\\", "/", " / ", "\\\\", "/.media"}) {
        // "/.media" counts as bare too, because nothing is left of the code once the collection
        // suffix is taken off.
        model.setKey(bare);
        EXPECT_FALSE(model.canSave()) << bare;
    }
    model.setKey("\\hi");
    EXPECT_TRUE(model.canSave());
    model.setText("   ");
    EXPECT_FALSE(model.canSave());
    // Text made of spaces does not count as content, so from here the attachment alone makes the
    // shortcut worth saving.
    attach(model, {source.fileName()});
    EXPECT_TRUE(model.canSave());
    // The blank check does not alter the text: it is stored with its spaces as typed.
    EXPECT_EQ(model.finishedClip().text, "   ");
}

TEST(EditSheetModel, LiveValuesGoToTheEndAfterOneSpace) {
    // A space goes in front of the token unless the text is empty or already ends in one. A line
    // break does not count as a space, so "Hi\n" gets one at the start of its new line. The space
    // after the token is added in each case.
    const std::pair<const char*, const char*> cases[] = {
        {"", "{{date}} "},
        {"Hi", "Hi {{date}} "},
        {"Hi ", "Hi {{date}} "},
        {"Hi\n", "Hi\n {{date}} "},
    };
    for (const auto& [before, after] : cases) {
        EditSheetModel model(std::nullopt, {}, "/tmp/unused", "");
        model.setText(before);
        model.insertToken("{{date}}");
        EXPECT_EQ(model.text(), after) << before;
    }
}

TEST(EditSheetModel, PrimaryCollectionLeavesTheFurtherChoices) {
    EditSheetModel model(std::nullopt, collections, "/tmp/unused", "");
    EXPECT_EQ(model.dropdownTitle(), "Also in collections (optional)");
    EXPECT_EQ(model.collectionCaption(), "No collection selected? This shortcut will be saved in Imported only.");
    model.setAdditionalGroup("Work", true);
    model.setAdditionalGroup("Archive", true);
    EXPECT_EQ(model.dropdownTitle(), "Also in 2 more collections");

    model.setGroup("Work");
    // Becoming the primary collection takes "Work" out of the further choices, so that it is not
    // assigned twice.
    EXPECT_EQ(model.additionalGroups(), QStringList{"Archive"});
    EXPECT_EQ(model.collectionCaption(), "Also assign it to more collections if needed.");
    EXPECT_FALSE(model.dropdownOptions().contains("Work"));

    // Only the exact spelling leaves; the offer is matched ignoring case.
    model.setGroup("archive");
    EXPECT_EQ(model.additionalGroups(), QStringList{"Archive"});
    // "Work" is on offer again now that it is no longer primary. "Archive" is hidden because it
    // matches "archive" when case is ignored, even though it is still among the further choices
    // above.
    EXPECT_EQ(model.dropdownOptions(), (QStringList{"Work", "Clients", "Media files", "Imported"}));
}

// Each test gets its own temporary folder, deleted with the fixture. Sources lie directly in it
// and copies go to a subfolder, so listing the subfolder shows nothing but what the model put
// there.
struct EditSheetAttachments : ::testing::Test {
    QTemporaryDir dir;
    QString folder() const { return dir.filePath("Profile/Attachments"); }
    QString source(const QString& name, const QByteArray& bytes = "bytes") {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT, not ASSERT, because ASSERT can only be used in a function that returns void. The
        // file is closed as the helper returns, so its bytes are written out before a caller uses
        // the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(EditSheetAttachments, PickedFilesAreCopiedUnderNewNamesUpToTheLimit) {
    EditSheetModel model(std::nullopt, {}, folder(), "");
    const QString cat = source("cat.png", "png");
    model.setText("Hi");
    model.setKey("\\cat");
    // The same file picked twice must give two separate copies, and the missing one must not stop
    // the others.
    model.addFiles({cat, cat, dir.filePath("missing.png")});
    // While the copies run the sheet says so, and neither saves nor takes more.
    EXPECT_TRUE(model.copyingFiles());
    EXPECT_EQ(model.mediaNotice(), "Attaching files: Preparing to copy…");
    // Text and code are already filled in, so only the running copy can be holding the save back.
    EXPECT_FALSE(model.canSave());
    EXPECT_FALSE(model.canAttach());
    ASSERT_TRUE(test::waitFor([&] { return !model.copyingFiles(); }));
    EXPECT_TRUE(model.canSave());
    ASSERT_EQ(model.files().size(), 2);   // the unreadable one is left out, and said so
    EXPECT_EQ(model.mediaNotice(), "Could not copy “missing.png”: No such file or directory.");
    EXPECT_NE(model.files()[0], model.files()[1]);
    for (const QString& path : model.files()) {
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QDir(folder()).absolutePath());
        EXPECT_TRUE(info.fileName().endsWith("-cat.png"));
        // A UUID in text form has 36 characters; the hyphen and the original name follow it.
        const QString uuid = info.fileName().left(36);
        EXPECT_FALSE(QUuid(uuid).isNull());
        EXPECT_EQ(uuid, uuid.toUpper());
        QFile copy(path);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), "png");
        // The mask leaves out the execute bits and Qt's separate flags for the current user, which
        // would otherwise upset the comparison. What remains must be read and write for the owner
        // alone.
        const auto everyone = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                              QFileDevice::WriteOther | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        EXPECT_EQ(copy.permissions() & everyone, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Two copies plus six more make eight. The rounds succeed, which also clears the notice about
    // the missing file.
    for (int i = 0; i < 6; ++i) attach(model, {source(QString("f%1").arg(i))});
    ASSERT_EQ(model.files().size(), 8);
    EXPECT_EQ(model.mediaNotice(), "");
    // Five files for two free places: the first two in the picked order are taken, and the other
    // three are left out.
    attach(model, {source("p1"), source("p2"), source("p3"), source("p4"), source("p5")});
    EXPECT_EQ(model.files().size(), 10);
    EXPECT_TRUE(model.files()[8].endsWith("-p1"));
    EXPECT_TRUE(model.files()[9].endsWith("-p2"));
    EXPECT_EQ(model.attachmentCounter(), "10/10");
    EXPECT_FALSE(model.canAttach());
    // The address itself is a valid one, so it is the full list that rules out the download.
    model.setMediaURL("https://example.com/a.png");
    EXPECT_FALSE(model.canDownload());

    const QString removed = model.files()[0];
    model.removeFile(removed);
    EXPECT_EQ(model.files().size(), 9);
    EXPECT_TRUE(QFile::exists(removed));   // removal only unlinks the shortcut
}

TEST_F(EditSheetAttachments, DownloadRefusesAddressesThatAreNotHttp) {
    for (const char* address : {"ftp://example.com/a.png", "example.com/a.png", "not a url", "file:///etc/passwd"}) {
        EditSheetModel model(std::nullopt, {}, folder(), "");
        model.setMediaURL(address);
        // The refusal comes at once, with no signal to wait for, and leaves the address in its
        // field to be corrected.
        model.downloadMediaURL();
        EXPECT_EQ(model.mediaNotice(), "Enter a valid http or https URL.") << address;
        EXPECT_FALSE(model.downloadingURL()) << address;
        EXPECT_EQ(model.mediaURL(), address);
    }
}

TEST_F(EditSheetAttachments, DownloadAttachesTheFileUnderOurOwnName) {
    test::FakeHttpServer server;
    server.handler = [](const test::RecordedRequest& request) {
        if (request.target == "/missing") return test::FakeResponse(404, "<h1>Not found</h1>", "text/html");
        // The name sent by the server holds a path. Only its last part may be used, or the file
        // would land outside the attachments folder.
        if (request.target == "/named")
            return test::FakeResponse(200, "abc", "image/png", {{"Content-Disposition", "attachment; filename=\"../../evil.sh\""}});
        return test::FakeResponse(200, "PNGDATA", "image/png");
    };
    struct Case {
        QString address;
        QString name;
        QByteArray bytes;
    };
    const QString base = server.baseURL();
    // The first address has its scheme in capitals: mid(4) cuts "http" off the base and "HTTP"
    // takes its place. In the second, the name from the header wins over "named" from the address.
    // The third has no file name at all and gets the fallback.
    const Case cases[] = {
        {"HTTP" + base.mid(4) + "/media/cat.png", "cat.png", "PNGDATA"},
        {base + "/named", "evil.sh", "abc"},
        {base + "/", "downloaded-media", "PNGDATA"},
    };
    for (const auto& c : cases) {
        EditSheetModel model(std::nullopt, {}, folder(), "");
        QSignalSpy done(&model, &EditSheetModel::downloadFinished);
        model.setMediaURL(c.address);
        model.downloadMediaURL();
        EXPECT_TRUE(model.downloadingURL());
        EXPECT_EQ(model.mediaNotice(), "Downloading media into Nubo…");
        // wait() counts only signals that arrive after it is called, so nothing between the start
        // of the download and this line may run the event loop.
        ASSERT_TRUE(done.wait(nubo::test::scaledMs(10000))) << c.address.toStdString();
        EXPECT_FALSE(model.downloadingURL());
        EXPECT_EQ(model.mediaNotice(), "Downloaded and attached: " + c.name) << c.address.toStdString();
        EXPECT_EQ(model.mediaURL(), "");
        ASSERT_EQ(model.files().size(), 1);
        const QFileInfo saved(model.files().first());
        EXPECT_EQ(saved.absolutePath(), QDir(folder()).absolutePath());
        EXPECT_EQ(saved.fileName().mid(36), "-" + c.name);
        QFile file(saved.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.bytes);
    }
}

TEST_F(EditSheetAttachments, DownloadOverTheLimitIsRefused) {
    test::FakeHttpServer server;
    server.handler = [](const test::RecordedRequest& request) {
        // One byte separates the accepted body from the refused ones: 100 against 101, with the
        // limit set to 100 below.
        test::FakeResponse response(200, QByteArray(request.target == "/exact" ? 100 : 101, 'x'), "video/mp4");
        // Without an announced length the excess can only be noticed while the body is arriving,
        // so this case covers a different check from "/over".
        response.sendContentLength = request.target != "/unannounced";
        return response;
    };
    const std::pair<const char*, bool> cases[] = {{"/exact", true}, {"/over", false}, {"/unannounced", false}};
    for (const auto& [path, accepted] : cases) {
        {
            // The inner block ends the model's life before the folder is checked a second time.
            EditSheetModel model(std::nullopt, {}, folder(), "");
            model.downloadPolicy().maxBytes = 100;
            QSignalSpy done(&model, &EditSheetModel::downloadFinished);
            model.setMediaURL(server.baseURL() + path);
            model.downloadMediaURL();
            ASSERT_TRUE(done.wait(nubo::test::scaledMs(10000))) << path;
            EXPECT_EQ(model.files().size(), accepted ? 1 : 0) << path;
            if (!accepted) {
                // The wording is fixed and does not follow the lowered limit of 100 bytes.
                EXPECT_EQ(model.mediaNotice(), "That file is over the 500 MB limit.") << path;
                EXPECT_EQ(model.mediaURL(), server.baseURL() + path);
            }
            // Hidden files are listed as well, so that a partial download left behind would show
            // up.
            EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), accepted ? 1 : 0) << path;
        }
        // Never handed to a shortcut, the download goes with its sheet.
        workerPool()->waitForDone();
        // The copies are removed on the worker pool, which is why it has to be idle before the
        // folder is read.
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList()) << path;
    }
}

TEST_F(EditSheetAttachments, FailedTransferKeepsTheAddressForAnotherTry) {
    test::FakeHttpServer server;
    server.handler = [](const test::RecordedRequest&) { return test::FakeResponse(404, "<h1>Not found</h1>", "text/html"); };
    // An error page is a failure, never an attachment.
    const std::pair<QString, QString> cases[] = {
        {"http://127.0.0.1:1/a.png", "Download failed: "},
        {server.baseURL() + "/missing.png", "Download failed: HTTP 404"},
    };
    for (const auto& [address, notice] : cases) {
        EditSheetModel model(std::nullopt, {}, folder(), "");
        QSignalSpy done(&model, &EditSheetModel::downloadFinished);
        model.setMediaURL(address);
        model.downloadMediaURL();
        ASSERT_TRUE(done.wait(nubo::test::scaledMs(10000)));
        // Only the start is compared, since the reason given for a refused connection is worded by
        // the system or by Qt.
        EXPECT_TRUE(model.mediaNotice().startsWith(notice)) << model.mediaNotice().toStdString();
        EXPECT_EQ(model.mediaURL(), address);
        EXPECT_FALSE(model.downloadingURL());
        EXPECT_TRUE(model.files().isEmpty());
    }
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// What a sheet attached and the program never saved, because it was killed
// with the sheet open, is gone once the program has started again: copied
// files and folders. A copy that a saved shortcut names stays, and so do the
// media the sheet did not copy and the copies of a sheet this process still
// has open. The sheet runs in a child process, ended with SIGKILL once its
// copies are attached.
TEST(EditSheetModelKilled, CopiesOfASheetNeverSavedGoAtTheNextStart) {
    static const char childMarker[] = "NUBO_TEST_KILLED_SHEET";
    // Holds a value only in the child, which takes its folder, its journal and the files to attach
    // from the arguments in the order the parent passes them below.
    if (const auto job = test::childJob(childMarker)) {
        EditSheetModel model(std::nullopt, collections, job->value(0), "");
        // Has to be set before the files are added, so that their copies are noted in the journal
        // from the start.
        model.setCopiesJournal(job->value(1));
        model.addFiles(job->mid(2));
        // The condition never comes true, so this just keeps events running while the copies
        // finish, until the parent kills the process. The return after it keeps the child out of
        // the parent's half of the test.
        test::waitFor([] { return false; }, 600'000);   // the sheet stays open
        return;
    }
    QTemporaryDir profile;
    const QString media = profile.filePath(DB::attachmentsFolder);
    const QString journal = profile.filePath(DB::unsavedCopiesFile);
    // Lists folders too, because "Pasted" is attached as a whole, and hidden entries, because an
    // unfinished copy may be one.
    const auto left = [&] { return QDir(media).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    QTemporaryDir sources;
    const auto at = [&](const QString& name) { return sources.filePath(name); };
    test::writeBytes(at("clip.mov"), QByteArray(10'000, 'v'));
    test::writeBytes(at("Pasted/a.txt"), "a");
    test::writeBytes(at("kept.png"), "png");

    QProcess child;
    test::startChild(child, childMarker, {media, journal, at("clip.mov"), at("Pasted"), at("kept.png")},
                     "EditSheetModelKilled.*");
    // Ends the child even if an assertion leaves the test early; otherwise it would sit in its
    // long wait.
    const auto closing = qScopeGuard([&] {
        child.kill();
        child.waitForFinished();
    });
    // Attached: every copy has its name.
    ASSERT_TRUE(test::waitFor([&] { return left().size() == 3 && left().filter(".download-").isEmpty(); }, 30'000));
    // A killed process runs no destructors, so the sheet cannot clean up after itself and the
    // journal is all that tells of its copies.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(test::scaledMs(10'000)));

    // Saved by another sheet, or this one just before the kill.
    const QString saved = QDir(media).filePath(left().filter("-kept.png").value(0));
    // Written straight to the file, so that the database finds a saved shortcut naming this copy
    // when it starts.
    test::writeBytes(profile.filePath(DB::clipsFile),
                     encodeClipArray({Clip{.key = "/kept", .name = "Kept", .files = {saved}}}));
    // Never noted in the journal, so the clean-up has no claim on it.
    test::writeBytes(QDir(media).filePath("other.png"), "not a sheet's");
    const QString open = QDir(media).filePath("open.png");
    // Noted by the test's own process, which is still running, unlike the child that noted the
    // others.
    ASSERT_TRUE(LeftoverJournal(journal).note({open}));
    test::writeBytes(open, "this process's open sheet");

    {
        // Opening the database is the start being tested. The block closes it again before the
        // folder is listed.
        Defaults defaults;   // in memory
        DB db(defaults, profile.path());
    }
    // "clip.mov" and "Pasted" are gone. The listing is sorted by name, and the saved copy comes
    // first because its UUID begins with a digit or a letter from A to F, ahead of the "o" of the
    // others.
    EXPECT_EQ(left().join(", ").toStdString(),
              QStringList({QFileInfo(saved).fileName(), "open.png", "other.png"}).join(", ").toStdString());
}

}  // namespace
}  // namespace nubo
