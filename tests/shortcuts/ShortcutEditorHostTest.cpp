#include "shortcuts/editor/ShortcutEditorHost.h"

#include "core/DB.h"
#include "core/SessionWork.h"
#include "core/WorkerPool.h"
#include "core/support/FileSizeLimit.h"
#include "media/PictureReader.h"
#include "shortcuts/editor/EditSheetModel.h"
#include "shortcuts/support/EditorFixture.h"
#include "support/HeldPool.h"
#include "support/HostilePictures.h"
#include "support/QtPrinters.h"
#include "support/TestImages.h"
#include "support/TestTime.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

namespace nubo {
namespace {

struct ShortcutEditorHostTest : ::testing::Test {
    test::EditorFixture f;
    ShortcutEditorHost host{*f.window};

    QStringList storedKeys() const {
        QStringList keys;
        for (const Clip& clip : f.db->clips()) keys << clip.key;
        return keys;
    }
    // Pasted files are copied in the background; the editor opens after.
    void pasteFiles(const QMimeData& data) {
        ASSERT_TRUE(host.addClipboardShortcut(data));
        EXPECT_EQ(f.window->notice(), "Copying pasted files: Preparing to copy…");
        ASSERT_TRUE(test::waitFor([&] { return host.editor(); }));
        EXPECT_FALSE(host.copyingClipboardFiles());
    }
    // A pasted picture is read and saved in the background; the editor, when
    // something is left to show, opens after.
    void pasteImage(const QMimeData& data) {
        ASSERT_TRUE(host.addClipboardShortcut(data));
        ASSERT_TRUE(test::waitFor([&] { return !host.savingClipboardImage(); }));
    }
    QJsonArray clipsFile() const {
        QFile file(QDir(f.db->dir()).filePath(DB::clipsFile));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
    }
};

TEST_F(ShortcutEditorHostTest, SaveReplacesByIdOrAppendsAndWritesTheProfile) {
    const Clip a{.key = "/a", .text = "A"}, b{.key = "/b", .text = "B"};
    f.db->setClips({a, b});
    Clip edited = a;
    edited.key = "/a2";
    host.save(edited);
    host.save(Clip{.key = "/c", .text = "C"});
    EXPECT_EQ(f.window->notice(), "Shortcut saved");
    // A second shortcut with a stored code, or one nobody can type, is refused out loud.
    host.save(Clip{.key = "/C", .text = "C again"});
    EXPECT_EQ(f.window->notice(), "That shortcut already exists. Change the code or remove the old shortcut first.");
    host.save(Clip{.key = "/c d", .text = "spaced"});
    EXPECT_TRUE(f.window->notice().startsWith("That code cannot be typed")) << f.window->notice().toStdString();
    EXPECT_EQ(storedKeys(), (QStringList{"/a2", "/b", "/c"}));
    EXPECT_EQ(f.db->clips().first().id, a.id);
    const QJsonArray written = clipsFile();
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0].toObject()["key"].toString(), "/a2");
}

TEST_F(ShortcutEditorHostTest, SaveAndDeleteWriteTheShortcutsOnceAndNeverClaimAFailedWrite) {
    const Clip a{.key = "/a", .text = "A"};
    f.db->setCollections({"Personal"});
    FileQueue::Mark before = f.db->writeMark();
    host.save(a);
    EXPECT_EQ(f.db->writeMark() - before, 1u);
    host.askToDelete(a);
    before = f.db->writeMark();
    host.confirmDelete();
    EXPECT_EQ(f.db->writeMark() - before, 1u);

    // The profile folder is replaced by a file: the write fails and the user hears why.
    f.window->setNotice(QString());
    QDir(f.db->dir()).removeRecursively();
    QFile blocker(f.db->dir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    host.save(Clip{.key = "/b", .text = "B"});
    EXPECT_TRUE(f.window->notice().startsWith("Could not save clips.json: ")) << f.window->notice().toStdString();
    EXPECT_GT(f.window->notice().size(), QString("Could not save clips.json: ").size());
}

TEST_F(ShortcutEditorHostTest, WithBackgroundWritesSuccessIsToldOnlyOnceTheFileIsWritten) {
    DB background(f.defaults, f.temp.filePath("background"), DB::Loading::Background);
    f.window->db = &background;
    host.save(Clip{.key = "/early", .text = "e"});   // before the library was read
    EXPECT_EQ(f.window->notice(), "Could not save shortcuts: the library is still loading.");
    ASSERT_TRUE(nubo::test::waitFor([&] { return background.isLoaded(); }, 5000));

    f.window->setNotice(QString());
    host.save(Clip{.key = "/late", .text = "l"});
    ASSERT_TRUE(nubo::test::waitFor([&] { return !f.window->notice().isEmpty(); }, 5000));
    EXPECT_EQ(f.window->notice(), "Shortcut saved");
    QFile file(QDir(background.dir()).filePath(DB::clipsFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("/late"));
    f.window->db = f.db.get();
}

TEST_F(ShortcutEditorHostTest, SaveAddsMissingCollectionsAsTheShortcutSpellsThem) {
    f.db->setCollections({"WORK", "Personal"});
    host.save(Clip{.key = "/x", .text = "x", .group = "Work", .groups = QStringList{"Work", "work"}});
    EXPECT_EQ(f.db->collections(), (QStringList{"WORK", "Personal"}));

    host.save(Clip{.key = "/y", .text = "y", .group = "Clients", .groups = QStringList{"Clients", "clients", "Later"}});
    EXPECT_EQ(f.db->collections(), (QStringList{"WORK", "Personal", "Clients", "Later"}));
    EXPECT_EQ(storedKeys().last(), "/y");
}

TEST_F(ShortcutEditorHostTest, NewShortcutStartsInAKnownCollectionOnly) {
    f.db->setCollections({"Work"});
    const std::pair<const char*, const char*> cases[] = {{"work", "work"}, {"Nowhere", ""}, {"", ""}};
    for (const auto& [group, expected] : cases) {
        host.setChosen(Clip{});
        host.setEditor(false);
        host.newShortcut(group);
        EXPECT_TRUE(host.editor()) << group;
        EXPECT_FALSE(host.chosen().has_value()) << group;
        EXPECT_EQ(host.editorDefaultGroup(), expected) << group;
    }
}

TEST_F(ShortcutEditorHostTest, EditingOpensOnTheStoredShortcut) {
    f.db->setCollections({"Work"});
    const Clip stored{.key = "/thanks", .text = "Thanks", .group = "Work"};
    host.editShortcutInGroup(stored);
    EXPECT_TRUE(host.editor());
    EXPECT_EQ(host.chosen()->id, stored.id);
    EXPECT_EQ(host.editorDefaultGroup(), "Work");
    std::unique_ptr<EditSheetModel> model(host.makeSheetModel(nullptr));
    EXPECT_EQ(model->key(), "\\thanks");
    EXPECT_EQ(model->collections(), QStringList{"Work"});
    EXPECT_EQ(model->attachmentDirectory(), f.attachments());
}

TEST_F(ShortcutEditorHostTest, DeleteWaitsForConfirmation) {
    const Clip keep{.key = "/keep", .text = "k"}, doomed{.key = "/thanks", .text = "t"};
    f.db->setClips({keep, doomed});
    host.askToDelete(doomed);
    EXPECT_EQ(host.deleteMessage(), "\\thanks will be removed from Nubo.");
    host.cancelDelete();
    EXPECT_EQ(f.db->clips().size(), 2);
    EXPECT_FALSE(host.pendingDelete().has_value());

    // The report of the save before it does not outlast the delete.
    host.save(doomed);
    ASSERT_TRUE(test::waitFor([&] { return f.window->notice() == ShortcutEditorHost::savedNotice; }));
    host.askToDelete(doomed);
    host.confirmDelete();
    EXPECT_EQ(storedKeys(), QStringList{"/keep"});
    EXPECT_EQ(clipsFile().size(), 1);
    EXPECT_EQ(f.window->notice(), QString());
}

TEST_F(ShortcutEditorHostTest, ClipboardTextSuggestsNameAndFreeCode) {
    struct Case {
        QString text;
        QStringList taken;
        QString name, code;
    };
    const Case cases[] = {
        {"Thanks for your order!\nBest", {}, "Thanks for your order!", "/thanksfor"},
        {"Thanks for your order!\r\nBest", {"/THANKSFOR", "/thanksfor2"}, "Thanks for your order!", "/thanksfor3"},
        {QString(50, QChar(0x61)).replace(36, 1, QChar(0x20)), {}, QString(36, QChar(0x61)), "/" + QString(36, QChar(0x61))},
        {"!!! 🎉 ???", {"/clip"}, "!!! 🎉 ???", "/clip2"},
        {"Ünïcode wörds here", {}, "Ünïcode wörds here", "/ünïcodewörds"},
    };
    for (const auto& c : cases) {
        QList<Clip> stored;
        for (const QString& key : c.taken) stored << Clip{.key = key, .text = "t"};
        f.db->setClips(stored);
        QMimeData data;
        data.setText(c.text);
        ASSERT_TRUE(host.addClipboardShortcut(data)) << c.text.toStdString();
        const Clip& clip = *host.chosen();
        EXPECT_EQ(clip.name, c.name) << c.text.toStdString();
        EXPECT_EQ(clip.key, c.code) << c.text.toStdString();
        EXPECT_EQ(clip.text, c.text);
        EXPECT_EQ(clip.group, "");
        EXPECT_TRUE(clip.files.isEmpty());
        EXPECT_EQ(clip.directMediaPaste, false);
        EXPECT_TRUE(host.editor());
        EXPECT_EQ(f.db->clips().size(), stored.size());   // nothing stored before the editor saves
        host.setEditor(false);
    }
}

TEST_F(ShortcutEditorHostTest, ClipboardImageBecomesAnAttachedPng) {
    QMimeData data;
    data.setData("image/png", test::pngOf(QSize(4, 3)));

    pasteImage(data);
    ASSERT_TRUE(host.editor());
    const Clip& clip = *host.chosen();
    ASSERT_EQ(clip.files.size(), 1);
    const QFileInfo saved(clip.files.first());
    EXPECT_EQ(saved.absolutePath(), QDir(f.attachments()).absolutePath());
    EXPECT_TRUE(saved.fileName().endsWith("-clipboard-image.png"));
    EXPECT_EQ(QImage(saved.filePath()).size(), QSize(4, 3));
    EXPECT_EQ(clip.text, "");
    EXPECT_EQ(clip.directMediaPaste, true);
    EXPECT_EQ(clip.name, saved.completeBaseName());
    const QString uuid = saved.fileName().left(36).toLower();
    EXPECT_EQ(clip.key, "/" + uuid.left(8) + uuid.mid(9, 4));
}

// A pasted picture is small enough to have sat in a buffer whose failed flush
// went unreported: the new shortcut got an empty PNG.
TEST_F(ShortcutEditorHostTest, AClipboardImageTheDiskCannotHoldIsNamedInTheNoticeAndNotAttached) {
    QDir().mkpath(f.attachments());
    for (const QString& text : {QString(), QString("caption")}) {
        QMimeData data;
        data.setData("image/png", test::pngOf(QSize(4, 3)));
        if (!text.isEmpty()) data.setText(text);
        {
            test::FileSizeLimit full(0);
            pasteImage(data);
        }
        EXPECT_EQ(f.window->notice(), ShortcutEditorHost::imageNotSavedNotice + qt_error_string(EFBIG));
        EXPECT_EQ(host.editor(), !text.isEmpty());
        if (host.editor()) EXPECT_TRUE(host.chosen()->files.isEmpty());
        host.setEditor(false);
        EXPECT_TRUE(QDir(f.attachments()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(ShortcutEditorHostTest, ClipboardFilesAreCopiedAndWinOverAnImage) {
    QList<QUrl> urls;
    for (int i = 0; i < 12; ++i) urls << QUrl::fromLocalFile(f.sourceFile(QString("f%1.txt").arg(i)));
    urls.insert(1, QUrl("https://example.com/page"));
    QMimeData data;
    data.setUrls(urls);
    data.setData("image/png", test::pngOf(QSize(2, 2), Qt::blue));

    pasteFiles(data);
    const Clip& clip = *host.chosen();
    // Ten looked at, one of them a web address.
    ASSERT_EQ(clip.files.size(), 9);
    EXPECT_TRUE(clip.files.first().endsWith("-f0.txt"));
    EXPECT_TRUE(clip.files.last().endsWith("-f8.txt"));
    EXPECT_EQ(QDir(f.attachments()).entryList(QDir::Files).size(), 9);   // no PNG written
    EXPECT_EQ(clip.directMediaPaste, false);   // the file URLs also arrive as text
}

TEST_F(ShortcutEditorHostTest, ClipboardImagesOfAnyTypeBecomePngs) {
    QImage image(5, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    auto encoded = [&](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    QMimeData jpeg, bmp;
    jpeg.setData("image/jpeg", encoded("JPEG"));
    bmp.setData("image/bmp", encoded("BMP"));
    for (const QMimeData* data : {&jpeg, &bmp}) {
        pasteImage(*data);
        ASSERT_TRUE(host.editor()) << data->formats().join(",").toStdString();
        ASSERT_EQ(host.chosen()->files.size(), 1);
        EXPECT_TRUE(host.chosen()->files.first().endsWith("-clipboard-image.png"));
        EXPECT_EQ(QImage(host.chosen()->files.first(), "PNG").size(), QSize(5, 2));
        host.setEditor(false);
    }
}

// A whole PNG whose header says `size`, of a few bytes.
QByteArray pngHeaderClaiming(QSize size) {
    const QByteArray png = test::pngOf(QSize(4, 3));
    QByteArray header = png.mid(16, 13);
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    return png.left(8) + test::pngChunk("IHDR", header) + png.mid(33);
}

// Another program's clipboard bytes were decoded through Qt: a few bytes
// claiming gigabytes took them, and a picture that could not be read was
// taken for an empty clipboard. The notice now says why it was not kept.
TEST_F(ShortcutEditorHostTest, AClipboardPictureTheReaderRefusesIsNamedInTheNoticeAndNotAttached) {
    const struct {
        const char* format;
        QByteArray bytes;
    } cases[] = {
        {"image/png", pngHeaderClaiming(QSize(9000, 9000))},
        {"image/jpeg", test::progressiveJpegClaiming(16000)},
    };
    for (const auto& c : cases) {
        const QString failure = readPicture(c.bytes).failure;
        ASSERT_FALSE(failure.isEmpty()) << c.format;
        for (const QString& text : {QString(), QString("caption")}) {
            QMimeData data;
            data.setData(c.format, c.bytes);
            if (!text.isEmpty()) data.setText(text);
            pasteImage(data);
            EXPECT_EQ(host.editor(), !text.isEmpty()) << c.format;
            EXPECT_EQ(f.window->notice(), ShortcutEditorHost::imageNotSavedNotice + failure) << c.format;
            if (!text.isEmpty()) EXPECT_TRUE(host.chosen()->files.isEmpty()) << c.format;
            EXPECT_TRUE(QDir(f.attachments()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.format;
            host.setEditor(false);
        }
    }
}

// X11's clipboard gives up on a slow transfer and hands over part of the
// picture, or nothing: a large PNG said "it is not a picture" nearly every
// time, and saved whenever the copy came whole. A picture that came whole and
// is damaged says so, with the reader's reason, and not to try again.
TEST_F(ShortcutEditorHostTest, AClipboardPictureThatDidNotArriveWholeSaysSoAndSavesWhenItDoes) {
    const QByteArray png = test::pngOf(QSize(320, 240));
    QByteArray damagedPixels = png;   // its pixels' compressed stream broken, every chunk whole
    damagedPixels.replace(png.indexOf("IDAT") + 4, 6, QByteArray(6, '\xff'));
    const QByteArray frameless("\xff\xd8\xff\xe0\x00\x04" "ab" "\xff\xd9", 10);

    const QString notWhole = ShortcutEditorHost::imageNotWholeReason;
    const struct {
        const char* what;
        const char* format;
        QByteArray bytes;
        QString failure;   // none: damaged, for the reader's reason
    } cases[] = {
        {"the first half of a PNG", "image/png", png.left(png.size() / 2), notWhole},
        {"a PNG cut inside a chunk", "image/png", test::pngClaiming("tEXt", 0x7fffffff, "abc"), notWhole},
        {"a PNG's first bytes", "image/png", png.left(5), notWhole},
        {"no bytes as a PNG", "image/png", QByteArray(), notWhole},
        {"no bytes as a BMP", "image/bmp", QByteArray(), notWhole},
        {"a type no reader knows", "image/x-unknown-kind", QByteArray("layers"), "it is not a picture"},
        {"a whole PNG with damaged pixels", "image/png", damagedPixels, {}},
        {"no PNG in the bytes said to be one", "image/png", QByteArray("<html>"), {}},
        {"a whole JPEG without a frame", "image/jpeg", frameless, {}},
    };
    for (const auto& c : cases) {
        QString failure = c.failure;
        if (failure.isEmpty()) {
            const Picture read = readPicture(c.bytes);
            ASSERT_FALSE(read.ok() || read.refused || read.failure.isEmpty()) << c.what;
            failure = ShortcutEditorHost::imageDamagedReason(read.failure);
        }
        QMimeData data;
        data.setData(c.format, c.bytes);
        pasteImage(data);
        EXPECT_EQ(f.window->notice(), ShortcutEditorHost::imageNotSavedNotice + failure) << c.what;
        EXPECT_FALSE(host.editor()) << c.what;
        EXPECT_TRUE(QDir(f.attachments()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.what;
        host.setEditor(false);
    }
    QMimeData whole;
    whole.setData("image/png", png);
    pasteImage(whole);
    ASSERT_TRUE(host.editor()) << f.window->notice().toStdString();
    ASSERT_EQ(host.chosen()->files.size(), 1);
    EXPECT_EQ(QImage(host.chosen()->files.first(), "PNG").size(), QSize(320, 240));
}

TEST_F(ShortcutEditorHostTest, ClipboardFoldersAreCopiedWithTheirContents) {
    ASSERT_TRUE(QDir().mkpath(f.temp.filePath("source/album/inner")));
    f.sourceFile("album/inner/deep.txt", "deep");
    f.sourceFile("album/top.txt", "top");
    const QString album = f.temp.filePath("source/album");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(album + "/")});

    pasteFiles(data);
    ASSERT_EQ(host.chosen()->files.size(), 1);
    const QString copy = host.chosen()->files.first();
    EXPECT_TRUE(copy.endsWith("-album"));
    QFile deep(copy + "/inner/deep.txt");
    ASSERT_TRUE(deep.open(QIODevice::ReadOnly));
    EXPECT_EQ(deep.readAll(), "deep");
    EXPECT_TRUE(QFile::exists(copy + "/top.txt"));
    EXPECT_EQ(host.chosen()->directMediaPaste, false);   // the folder's address also arrives as text
}

// A file that could not be copied used to be skipped without a word.
TEST_F(ShortcutEditorHostTest, APastedFileThatCannotBeCopiedIsNamedInTheNotice) {
    const QString kept = f.sourceFile("kept.txt", "kept");
    struct Case {
        QList<QUrl> urls;
        qsizetype attached;
    };
    const Case cases[] = {
        {{QUrl::fromLocalFile(f.temp.filePath("gone.mov")), QUrl::fromLocalFile(kept)}, 1},
        {{QUrl::fromLocalFile(f.temp.filePath("gone.mov"))}, 0},   // the address still arrives as text
    };
    for (const auto& c : cases) {
        QMimeData data;
        data.setUrls(c.urls);
        ASSERT_TRUE(host.addClipboardShortcut(data));
        ASSERT_TRUE(test::waitFor([&] { return !host.copyingClipboardFiles(); }));
        EXPECT_EQ(f.window->notice(), "Could not copy “gone.mov”: No such file or directory.");
        ASSERT_TRUE(host.editor());
        EXPECT_EQ(host.chosen()->files.size(), c.attached);
        host.setEditor(false);
    }
    EXPECT_EQ(QDir(f.attachments()).entryList(QDir::Files).size(), 1);
}

// Pasted files still being copied as the account signs out would open their
// sheet for the next one: the sign-out stops the copy without waiting for its
// worker, names it, and no sheet opens and no copy stays once the worker ends.
TEST_F(ShortcutEditorHostTest, ASignOutStopsThePastedFilesCopyAndNamesIt) {
    SessionWork work;
    host.setSessionWork(&work);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(f.sourceFile("clip.mov", "movie"))});
    {
        const test::HeldPool held;   // the copy waits, as a large one takes a while
        ASSERT_TRUE(host.addClipboardShortcut(data));
        EXPECT_EQ(work.stopAll(), QStringList{ShortcutEditorHost::clipboardCopySignedOutNotice});
        EXPECT_FALSE(host.copyingClipboardFiles());
        host.reset();
    }
    workerPool()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(host.editor());
    EXPECT_EQ(QDir(f.attachments()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(work.running(), 0);
}

// "From clipboard" pressed again while the pasted files are copied starts no
// second copy, and pressed while a sheet is open copies nothing. Files whose
// copy ends after a sheet opened meanwhile have no sheet to go to: they are
// removed and dropped from the copies journal, and the open sheet's shortcut
// stays the one it shows. Nor does a copy outlast a sign-out that forgets its
// shortcut before a sheet showed it.
TEST_F(ShortcutEditorHostTest, PastedFilesNoSheetWillShowAreNeitherCopiedNorKept) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(f.sourceFile("clip.mov", "movie"))});
    const auto left = [&] {
        workerPool()->waitForDone();   // the copy and the removals run there
        QCoreApplication::processEvents();
        return QDir(f.attachments()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    };
    {
        const test::HeldPool held;   // the copy waits, as a large one takes a while
        ASSERT_TRUE(host.addClipboardShortcut(data));
        EXPECT_FALSE(host.addClipboardShortcut(data));
        EXPECT_EQ(f.window->notice(), "Still copying the pasted files; try again when they are attached.");
        host.newShortcut();
    }
    ASSERT_TRUE(test::waitFor([&] { return !host.copyingClipboardFiles(); }));
    EXPECT_EQ(f.window->notice().toStdString(), ShortcutEditorHost::clipboardFilesNotKeptNotice.toStdString());
    EXPECT_FALSE(host.chosen().has_value());   // the blank sheet's, as it opened
    EXPECT_EQ(left(), QStringList());
    QFile journal(f.db->unsavedCopiesJournal());
    EXPECT_FALSE(journal.open(QIODevice::ReadOnly) && journal.readAll().contains("clip.mov"));

    QMimeData text;
    text.setText("Thanks");
    QMimeData image;
    image.setData("image/png", test::pngOf(QSize(2, 2)));
    for (const QMimeData* pasted : {&data, &text, &image}) {
        f.window->setNotice(QString());
        EXPECT_FALSE(host.addClipboardShortcut(*pasted));
        EXPECT_FALSE(host.copyingClipboardFiles());
        EXPECT_EQ(f.window->notice().toStdString(), ShortcutEditorHost::editorBusyNotice.toStdString());
        EXPECT_FALSE(host.chosen().has_value());
    }
    EXPECT_EQ(left(), QStringList());

    // A sign-out forgets a pasted picture's shortcut before any sheet showed it: its copy goes too.
    host.setEditor(false);
    pasteImage(image);
    ASSERT_TRUE(host.editor());
    ASSERT_EQ(left().size(), 1);
    host.reset();
    EXPECT_EQ(left(), QStringList());
}

// A large screenshot took hundreds of milliseconds to decode and encode on the
// window's thread before the sheet opened: it is read and saved on the worker
// pool, and a second paste meanwhile starts nothing.
TEST_F(ShortcutEditorHostTest, AClipboardImageIsReadAndSavedOffTheWindowsThread) {
    QMimeData data;
    data.setText("caption");
    data.setData("image/png", test::pngOf(QSize(4, 3)));
    {
        const test::HeldPool held;   // the read waits, as a large one takes a while
        ASSERT_TRUE(host.addClipboardShortcut(data));
        EXPECT_FALSE(host.editor());
        EXPECT_EQ(f.window->notice(), "Saving the pasted image…");
        EXPECT_FALSE(host.addClipboardShortcut(data));
        EXPECT_EQ(f.window->notice(), "Still saving the pasted image; try again when it is attached.");
    }
    ASSERT_TRUE(test::waitFor([&] { return host.editor(); }));
    EXPECT_EQ(f.window->notice(), "") << "what was said while it was saved goes once it is";
    ASSERT_EQ(host.chosen()->files.size(), 1);
    EXPECT_EQ(QImage(host.chosen()->files.first(), "PNG").size(), QSize(4, 3));
    EXPECT_EQ(host.chosen()->text, "caption");
    EXPECT_EQ(QDir(f.attachments()).entryList(QDir::Files).size(), 1);
}

// A pasted picture no sheet will show leaves no PNG and no journal note: the
// sign-out stops it (before its read, or once it is written but not yet
// handed over), a host that goes drops it, and a sheet opened meanwhile keeps
// its own shortcut.
TEST_F(ShortcutEditorHostTest, APastedImageNoSheetWillShowIsNotKept) {
    enum class Road { SignOutBeforeRead, SignOutOnceWritten, HostGoes, SheetOpened };
    for (const Road road : {Road::SignOutBeforeRead, Road::SignOutOnceWritten, Road::HostGoes, Road::SheetOpened}) {
        const auto name = testing::Message() << "road " << int(road);
        SessionWork work;
        auto pasting = std::make_unique<ShortcutEditorHost>(*f.window);
        pasting->setSessionWork(&work);
        f.window->setNotice(QString());
        QMimeData data;
        data.setData("image/png", test::pngOf(QSize(4, 3)));
        {
            const test::HeldPool held;
            ASSERT_TRUE(pasting->addClipboardShortcut(data)) << name;
            if (road == Road::SignOutBeforeRead) {
                EXPECT_EQ(work.stopAll(), QStringList{ShortcutEditorHost::clipboardImageSignedOutNotice}) << name;
                EXPECT_FALSE(pasting->savingClipboardImage()) << name;
            }
            if (road == Road::HostGoes) pasting.reset();
            if (road == Road::SheetOpened) pasting->newShortcut();
        }
        workerPool()->waitForDone();   // written, its handing over still to come
        if (road == Road::SignOutOnceWritten) {
            ASSERT_EQ(QDir(f.attachments()).entryList(QDir::Files).size(), 1) << name;
            EXPECT_EQ(work.stopAll(), QStringList{ShortcutEditorHost::clipboardImageSignedOutNotice}) << name;
        }
        QCoreApplication::processEvents();
        if (road == Road::SheetOpened) {
            EXPECT_EQ(f.window->notice(), ShortcutEditorHost::clipboardImageNotKeptNotice) << name;
            EXPECT_FALSE(pasting->chosen().has_value()) << name;   // the blank sheet's
        } else if (pasting) {
            EXPECT_FALSE(pasting->editor()) << name;
        }
        workerPool()->waitForDone();   // the removals run there
        EXPECT_EQ(QDir(f.attachments()).entryList(QDir::Files | QDir::Hidden), QStringList()) << name;
        QFile journal(f.db->unsavedCopiesJournal());
        EXPECT_FALSE(journal.open(QIODevice::ReadOnly) && journal.readAll().contains("clipboard-image")) << name;
        EXPECT_TRUE(test::waitFor([&] { return work.running() == 0; })) << name;   // a handle goes later
    }
}

TEST_F(ShortcutEditorHostTest, BlankClipboardOnlySetsTheNotice) {
    QMimeData data;
    data.setText("   \n ");
    EXPECT_FALSE(host.addClipboardShortcut(data));
    EXPECT_EQ(f.window->notice(), "Copy some text, an image, or a file first.");
    EXPECT_FALSE(host.editor());
    EXPECT_FALSE(host.chosen().has_value());
}

}  // namespace
}  // namespace nubo
