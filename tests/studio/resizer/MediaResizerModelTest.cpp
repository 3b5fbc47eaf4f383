#include "studio/resizer/CropResize.h"
#include "studio/resizer/MediaResizerModel.h"

#include "core/DB.h"
#include "core/Defaults.h"
#include "core/RegularFile.h"
#include "core/RunningWrite.h"
#include "core/SessionWork.h"
#include "core/support/FileBytes.h"
#include "core/support/FileSizeLimit.h"
#include "core/support/KilledChild.h"
#include "support/FakeFilePicker.h"
#include "support/HeldPool.h"
#include "support/HeldRead.h"
#include "support/QtPrinters.h"
#include "platform/support/WatchedFifo.h"
#include "studio/resizer/ResizerRules.h"
#include "support/SizedFiles.h"
#include "support/TestTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

namespace nubo {

namespace {

QString writeImage(const QString& path, QSize size, QColor color = Qt::red) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    image.save(path);
    return path;
}

// The calls the studio page would have received.
struct Recorded {
    QList<Clip> saved;
    QList<QPair<Clip, QStringList>> replaced;
    QList<Clip> exported;
    QStringList refuse;   // codes the save action turns down
    QStringList stored;   // codes the profile holds beyond the visible shortcuts
    int landingFiles = -1;   // how many files of a copy reach the Desktop; all when negative
    QString desktop;         // where the copies go
    bool holdExports = false;   // the copies land only when the test says so
    QList<std::function<void(bool, const QStringList&)>> landing;   // the held copies' answers

    ResizerActions actions() {
        return {[this](const Clip& clip) {
                    if (refuse.contains(clip.key)) return false;
                    saved.append(clip);
                    return true;
                },
                [this](const Clip& clip, const QStringList& files) { replaced.append({clip, files}); },
                [this](const Clip& clip, QObject*, std::function<void(bool, const QStringList&)> landed) {
                    exported.append(clip);
                    if (holdExports) landing.append(std::move(landed));
                    else {
                        const int arriving = landingFiles < 0 ? int(clip.files.size()) : landingFiles;
                        QStringList names;
                        for (const QString& file : clip.files.mid(0, arriving)) names << "Nubo-" + QFileInfo(file).fileName();
                        landed(arriving == clip.files.size(), names);
                    }
                },
                [this] { return stored; },
                desktop};
    }
};

class MediaResizerModelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString attachments = dir.filePath("Attachments");
    Recorded calls;
    test::FakeFilePicker picker;

    // The batch works in the background; its results arrive on this thread.
    static void resize(MediaResizerModel& m) {
        m.resizeSelected();
        ASSERT_TRUE(test::waitFor([&] { return !m.busy(); }, 10000));
    }
    // Picked images are copied in the background.
    static void import(MediaResizerModel& m) {
        m.importImages();
        ASSERT_TRUE(test::waitFor([&] { return !m.importing(); }));
    }
    std::unique_ptr<MediaResizerModel> model(QList<Clip> clips) {
        return std::make_unique<MediaResizerModel>(clips, attachments, calls.actions(), picker);
    }
    // A model with the session's `work`, loaded with `one` and a second image
    // at `held`, whose reads the test holds, in `mode`.
    std::unique_ptr<MediaResizerModel> heldBatchModel(SessionWork& work, const Clip& one, const QString& held,
                                                      const QString& mode = MediaResizerModel::createMode) {
        const Clip two{.key = "/two", .files = {writeImage(held, {40, 40})}};
        auto m = model({one, two});
        m->setSessionWork(&work);
        m->command = "one&two";
        m->loadTypedShortcuts();
        m->outputMode = mode;
        return m;
    }
};

}  // namespace

TEST_F(MediaResizerModelTest, CropResizeWritesTheExactSizeKeepsAlphaAndNamesItsFailures) {
    QImage source(400, 300, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    source.setText("Comment", "secret");
    source.save(dir.filePath("a.png"));
    ASSERT_FALSE(cropResize(dir.filePath("a.png"), dir.filePath("out.png"), 100, 125, false));
    QImageReader reader(dir.filePath("out.png"));
    const QImage out = reader.read();
    EXPECT_EQ(out.size(), QSize(100, 125));
    EXPECT_TRUE(out.hasAlphaChannel());
    EXPECT_EQ(qAlpha(out.pixel(50, 50)), 0);
    EXPECT_TRUE(reader.textKeys().isEmpty() || !reader.textKeys().contains("Comment"));

    const auto missing = cropResize(dir.filePath("photo.png"), dir.filePath("x.png"), 10, 10, false);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->domain, "WexaResizer");
    EXPECT_EQ(missing->code, 1);
    EXPECT_EQ(missing->message, "Could not open photo.png: no such file or directory.");
    const auto unwritable = cropResize(dir.filePath("a.png"), dir.filePath("no/such/x.png"), 10, 10, false);
    ASSERT_TRUE(unwritable);
    EXPECT_EQ(unwritable->code, 4);
    // The file, then the system's reason, as in the studio's other failures.
    EXPECT_TRUE(unwritable->message.startsWith("Could not save resized output: x.png: ")) << unwritable->message.toStdString();
    EXPECT_GT(unwritable->message.size(), QString("Could not save resized output: x.png: ").size());

    // A full disk is a failure, never a short PNG in place of the earlier one.
    const QByteArray earlier = test::readBytes(dir.filePath("out.png"));
    std::optional<Failure> full;
    {
        test::FileSizeLimit limit(0);
        full = cropResize(dir.filePath("a.png"), dir.filePath("out.png"), 30, 30, false);
    }
    ASSERT_TRUE(full);
    EXPECT_EQ(full->code, 4);
    EXPECT_TRUE(full->message.startsWith("Could not save resized output: out.png: ")) << full->message.toStdString();
    EXPECT_EQ(test::readBytes(dir.filePath("out.png")), earlier);
    EXPECT_EQ(test::fileMode(dir.filePath("out.png")), 0600u);
}

TEST_F(MediaResizerModelTest, CreatesNumberedShortcutsWithFreeCodesAndSaysWhenOneIsRefused) {
    const Clip a{.key = "/a", .name = "A", .text = "t", .group = "G", .files = {writeImage(dir.filePath("a.png"), {40, 30})}};
    const Clip b{.key = "/b", .name = "B", .files = {writeImage(dir.filePath("b.png"), {30, 40})}};
    const Clip existing{.key = "/RESIZED"};
    calls.stored = {"/resized-2"};   // a code in a hidden collection
    auto m = model({a, b, existing});
    m->command = "a!b";
    ASSERT_EQ(m->matchedClips().size(), 2);
    m->loadTypedShortcuts();
    EXPECT_EQ(m->message(), "Loaded 2 images from 2 shortcuts.");
    m->setSize(1080, 1350, "4:5");
    resize(*m);
    ASSERT_EQ(calls.saved.size(), 2);
    EXPECT_EQ(calls.saved[0].key, "/resized-r2");
    EXPECT_EQ(calls.saved[0].name, "Resized image");
    EXPECT_EQ(calls.saved[0].text, "t");
    EXPECT_EQ(calls.saved[0].group, "G");
    EXPECT_EQ(calls.saved[1].key, "/resized-r3");   // not the first one's code again
    EXPECT_EQ(calls.saved[1].name, "Resized image 2");
    EXPECT_EQ(QImage(calls.saved[1].files.value(0)).size(), QSize(1080, 1350));
    EXPECT_EQ(m->message(), "Resized 2 images to 1080 × 1350 · Create new shortcuts.");
    EXPECT_TRUE(m->outputPreview());
    EXPECT_FALSE(m->busy());

    calls.refuse = {"/again"};
    m->outputShortcut = "again";
    resize(*m);
    EXPECT_EQ(m->message(), "Resized 2 images, but \\again could not be saved. Choose a different shortcut name.");
}

TEST_F(MediaResizerModelTest, ReplaceKeepsOtherAttachmentsAndDesktopExportsOnlyOutputs) {
    const QString doc = dir.filePath("notes.pdf");
    const Clip stored{.key = "/p", .files = {doc, writeImage(dir.filePath("p.png"), {20, 20}), dir.filePath("gone.png")}};
    auto m = model({stored});
    m->loadShortcut(stored);
    m->outputMode = MediaResizerModel::replaceMode;
    resize(*m);
    ASSERT_EQ(calls.replaced.size(), 1);
    const QStringList files = calls.replaced[0].second;
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0], doc);
    EXPECT_TRUE(files[1].contains("/resized-"));
    EXPECT_EQ(files[2], dir.filePath("gone.png"));
    EXPECT_TRUE(calls.saved.isEmpty());

    m->outputMode = MediaResizerModel::desktopMode;
    resize(*m);
    ASSERT_EQ(calls.exported.size(), 1);
    EXPECT_EQ(calls.exported[0].files.size(), 1);
    EXPECT_TRUE(calls.exported[0].files[0].endsWith(".png"));
    EXPECT_EQ(m->message(), "Resized 1 image to 20 × 20 · Save to Desktop.");
}

// It said "they could not be saved" when 8 of 10 had failed: the files that
// did not reach the Desktop are counted. The batch is one copy, so the notice
// line tells one outcome for it.
TEST_F(MediaResizerModelTest, DesktopModeCountsTheFilesThatDidNotReachTheDesktop) {
    // The notice line tells what the copy met; the resizer never says it was saved.
    const Clip one{.key = "/one", .files = {writeImage(dir.filePath("1.png"), {10, 10})}};
    const Clip two{.key = "/two", .files = {writeImage(dir.filePath("2.png"), {10, 10}), writeImage(dir.filePath("3.png"), {10, 10})}};
    Clip ten{.key = "/ten"};
    for (int i = 0; i < 10; ++i) ten.files << writeImage(dir.filePath(QString("ten%1.png").arg(i)), {10, 10});
    const struct {
        int landing;
        QString command;
        qsizetype files;
        const char* message;
    } cases[] = {
        {0, "one", 1, "Resized 1 image, but it could not be saved to Desktop."},
        {0, "one&two", 3, "Resized 3 images, but they could not be saved to Desktop."},
        {2, "one&two", 3, "Resized 3 images, but 1 could not be saved to Desktop."},
        {2, "ten", 10, "Resized 10 images, but 8 could not be saved to Desktop."},
    };
    for (const auto& c : cases) {
        calls.landingFiles = c.landing;
        calls.exported.clear();
        auto m = model({one, two, ten});
        m->command = c.command;
        m->loadTypedShortcuts();
        m->outputMode = MediaResizerModel::desktopMode;
        resize(*m);
        EXPECT_EQ(m->message(), c.message) << c.command.toStdString();
        ASSERT_EQ(calls.exported.size(), 1) << c.command.toStdString();
        EXPECT_EQ(calls.exported[0].files.size(), c.files);
        EXPECT_TRUE(calls.saved.isEmpty());
    }
}

// The copy to the Desktop runs off the window's thread: the resizer stays
// busy and tells nothing until it landed. The resized files then go (they
// held hundreds of megabytes in the profile until the next start), and the
// preview shows the Desktop's copies; nothing else in the folder goes.
TEST_F(MediaResizerModelTest, DesktopModeEndsOnceTheCopyLandedAndThenRemovesItsResizedFiles) {
    const Clip one{.key = "/one", .files = {writeImage(dir.filePath("1.png"), {10, 10})}};
    const Clip two{.key = "/two", .files = {writeImage(dir.filePath("2.png"), {10, 10})}};
    ASSERT_TRUE(QDir().mkpath(attachments));
    const QString held = writeImage(QDir(attachments).filePath("resized-held.png"), {10, 10});
    calls.holdExports = true;
    calls.desktop = dir.filePath("Desktop");
    auto m = model({one, two});
    m->command = "one&two";
    m->loadTypedShortcuts();
    m->outputMode = MediaResizerModel::desktopMode;
    const int messages = m->messageCount();
    m->resizeSelected();
    ASSERT_TRUE(test::waitFor([&] { return !calls.landing.isEmpty(); }, 10000));
    EXPECT_TRUE(m->busy());
    EXPECT_EQ(m->messageCount(), messages);
    ASSERT_EQ(calls.exported.size(), 1);
    const QStringList resized = calls.exported[0].files;
    ASSERT_EQ(resized.size(), 2);
    for (const QString& file : resized)
        EXPECT_TRUE(QFile::exists(file));

    calls.landing.takeFirst()(false, {"Nubo-a.png"});
    EXPECT_FALSE(m->busy());
    EXPECT_EQ(m->message(), "Resized 2 images, but 1 could not be saved to Desktop.");
    for (const QString& file : resized)
        EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(held));
    EXPECT_TRUE(QFile::exists(one.files[0]));
    EXPECT_EQ(m->outputPaths(), QStringList{calls.desktop + "/Nubo-a.png"});
    EXPECT_TRUE(m->outputPreview());
}

TEST_F(MediaResizerModelTest, AFailedImageKeepsEarlierShortcutsDeliveredAndTheLastOutputShown) {
    QFile broken(dir.filePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();
    const Clip first{.key = "/one", .files = {writeImage(dir.filePath("1.png"), {10, 10})}};
    const Clip second{.key = "/two", .files = {writeImage(dir.filePath("2.png"), {10, 10}), broken.fileName()}};
    const Clip third{.key = "/three", .files = {writeImage(dir.filePath("3.png"), {10, 10})}};
    auto m = model({first, second, third});
    m->command = "one&two&three";
    m->loadTypedShortcuts();
    resize(*m);
    EXPECT_EQ(m->message(), "Could not resize the selected images: Could not open broken.png: it is not a picture.");
    ASSERT_EQ(calls.saved.size(), 1);
    EXPECT_EQ(calls.saved[0].key, "/resized");
    EXPECT_TRUE(m->outputPaths().isEmpty());
    EXPECT_FALSE(m->outputPreview());
}

TEST_F(MediaResizerModelTest, ReplaceOfAnImportedFileCreatesAShortcut) {
    picker.answer = {writeImage(dir.filePath("Holiday Photo (2).JPG"), {50, 50})};
    auto m = model({});
    import(*m);
    EXPECT_EQ(m->message(), "Imported images. Choose aspect ratio and dimensions, then resize.");
    ASSERT_EQ(m->loadedClips().size(), 1);
    EXPECT_EQ(m->loadedClips()[0].key, "/local-holiday-photo-");
    EXPECT_TRUE(QFileInfo(m->loadedClips()[0].files[0]).fileName().endsWith("-Holiday Photo (2).JPG"));
    EXPECT_EQ(m->width(), "50");
    m->outputMode = MediaResizerModel::replaceMode;
    resize(*m);
    EXPECT_TRUE(calls.replaced.isEmpty());
    EXPECT_EQ(calls.saved.size(), 1);
}

TEST_F(MediaResizerModelTest, ImportStopsAtTenImagesAndSaysSoAtTheLimit) {
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(writeImage(dir.filePath(QString("i%1.png").arg(i)), {8, 8}));
    picker.answer = twelve;
    auto m = model({});
    import(*m);
    EXPECT_EQ(m->allPaths().size(), 10);
    EXPECT_EQ(QDir(attachments).entryList(QDir::Files).size(), 10);
    import(*m);
    EXPECT_EQ(QDir(attachments).entryList(QDir::Files).size(), 10);
    EXPECT_EQ(m->message(), "You can resize up to 10 images at once; nothing was imported.");
    EXPECT_EQ(picker.titles.value(0), "Import images for resizing");
}

// A path typed into the dialog may name any file: what is not an image is
// never copied, and the message names it and says why, instead of "Imported".
TEST_F(MediaResizerModelTest, AnImportRefusesWhatIsNotAnImageAndSaysWhy) {
    const QString takes = "the resizer takes only images (png, jpg, jpeg, webp, tif, tiff, bmp, heic, heif, gif).";
    QFile video(dir.filePath("clip.mp4"));
    ASSERT_TRUE(video.open(QIODevice::WriteOnly) && video.write("not an image") > 0);
    video.close();
    struct Case {
        QStringList picked;
        qsizetype loaded;
        QString said;
    };
    const Case cases[] = {
        {{video.fileName()}, 0, "clip.mp4 was not imported: " + takes},
        {{video.fileName(), writeImage(dir.filePath("photo.png"), {8, 8}), dir.filePath("notes.txt")}, 1,
         "Imported 1 image. clip.mp4 and 1 other file were not imported: " + takes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        QDir(attachments).removeRecursively();
        picker.answer = c.picked;
        auto m = model({});
        import(*m);
        EXPECT_EQ(m->message(), c.said);
        EXPECT_EQ(m->allPaths().size(), c.loaded);
        EXPECT_EQ(m->loadedClips().size(), c.loaded);
        EXPECT_EQ(QDir(attachments).entryList(QDir::Files).size(), c.loaded);
    }
}

// What is picked is copied only when the resizer could read it: a pipe is
// told by its kind and a picture over the largest read is refused before a
// byte is copied, each by its name, and nothing lands in the attachments.
TEST_F(MediaResizerModelTest, AnImportRefusesAPipeAndAFileOverTheLimitByName) {
    const test::WatchedFifo pipe(dir.filePath("pipe.png"));
    // A picture at the limit is copied as any other (AttachmentCopy's test).
    picker.answer =
        QStringList{dir.filePath("pipe.png")} + test::writeRefusedSizes(dir.path(), "png", resizer::largestImport, "\x89PNG");
    auto m = model({});
    import(*m);
    EXPECT_EQ(m->message(), QStringLiteral("Could not import pipe.png: it is a pipe, not a file. "
                                           "Could not import big-2147483648.png: it is larger than 1024 MB. "
                                           "Could not import big-1073741825.png: it is larger than 1024 MB."));
    EXPECT_TRUE(m->allPaths().isEmpty());
    EXPECT_TRUE(QDir(attachments).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(pipe.opened());
}

TEST_F(MediaResizerModelTest, ReportsLoadingAndSizeProblems) {
    const Clip empty{.key = "/photo", .files = {dir.filePath("gone.png")}};
    auto m = model({empty});
    m->command = "\\PHOTO";
    EXPECT_EQ(m->matchedClips().size(), 1);
    m->loadTypedShortcuts();
    EXPECT_EQ(m->message(), "The matching shortcut has no accessible image attachments. Try Import Images… to load a file directly.");
    m->command = "nothing";
    m->loadTypedShortcuts();
    EXPECT_EQ(m->message(), "No shortcut matched that command. Check the saved shortcut and media attachment.");
    m->loadShortcut(empty);
    EXPECT_EQ(m->message(), "\\photo has no available image attachment. Check that its media file still exists.");
    for (const char* width : {"0", "-5", "12.5"}) {
        m->setWidth(width);
        resize(*m);
        EXPECT_EQ(m->message(), "Enter valid output dimensions.") << width;
    }
    m->setWidth("20000");
    resize(*m);
    EXPECT_EQ(m->message(), "The output can be at most 16384 pixels a side and 100 megapixels.");
    m->setWidth("100");
    resize(*m);
    EXPECT_EQ(m->message(), "No supported images loaded.");

    // An attachments folder that cannot be made is named with the system's reason.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MediaResizerModel blocked({}, dir.filePath("blocked/Attachments"), calls.actions(), picker);
    blocked.loadShortcut(Clip{.key = "/p", .files = {writeImage(dir.filePath("p.png"), {20, 20})}});
    resize(blocked);
    EXPECT_EQ(blocked.message(),
              "Could not resize the selected images: " + dir.filePath("blocked") + ": " + qt_error_string(EEXIST) + ".");
}

TEST_F(MediaResizerModelTest, ScreenCaptureReplacesTheLoadedSetAndIgnoresUnusablePaths) {
    const QString capture = writeImage(dir.filePath("crop.png"), {300, 200});
    auto m = model({});
    m->loadLocalCapture(dir.filePath("missing.png"));
    EXPECT_TRUE(m->message().isEmpty());
    m->loadLocalCapture(capture);
    EXPECT_EQ(m->message(), "Screen capture ready. Resize it or save it as a shortcut.");
    ASSERT_EQ(m->loadedClips().size(), 1);
    EXPECT_EQ(m->loadedClips()[0].key, "/screen-capture");
    EXPECT_EQ(m->loadedClips()[0].group, "Imported");
    EXPECT_EQ(m->width(), "300");
    EXPECT_EQ(m->height(), "200");
}

// A quit while a batch ran left it writing on the pool as the program went
// (at times a crash on the way out) and kept its images in the profile, in no
// shortcut and named nowhere. A quit now stops the batch before its next
// image and names it; what it wrote and did not hand on goes with the quit
// itself, whether it came while the batch wrote (its worker held, as by a
// slow disk) or after it had written everything; what an earlier batch
// handed on stays.
TEST_F(MediaResizerModelTest, AQuitStopsTheBatchNamesItAndKeepsOnlyWhatWasHandedOn) {
    const Clip one{.key = "/one", .files = {writeImage(dir.filePath("1.png"), {40, 40})}};
    const Clip two{.key = "/two", .files = {writeImage(dir.filePath("2.png"), {40, 40})}};
    const Clip three{.key = "/three", .files = {writeImage(dir.filePath("3.png"), {40, 40})}};
    const auto left = [&] { return QDir(attachments).entryList(QDir::Files | QDir::Hidden); };
    const auto quit = [] {
        testing::internal::CaptureStderr();
        RunningWrite::finishAll(0, 0);
        return QString::fromStdString(testing::internal::GetCapturedStderr());
    };

    auto delivered = model({one, three});
    delivered->command = "one&three";
    delivered->loadTypedShortcuts();
    resize(*delivered);
    ASSERT_EQ(calls.saved.size(), 2);
    EXPECT_EQ(quit(), "");
    delivered.reset();
    const QStringList kept = left();
    ASSERT_EQ(kept.size(), 2);

    // While it writes: the worker is reading the second image.
    test::HeldRead held(two.files[0]);
    auto writing = model({one, two, three});
    writing->command = "one&two&three";
    writing->loadTypedShortcuts();
    ASSERT_EQ(writing->allPaths().size(), 3);
    writing->resizeSelected();
    ASSERT_TRUE(held.waitForReader());
    EXPECT_EQ(quit(), "Nubo: the Media Resizer's batch of 3 images was not saved: the program quit before it was done.\n");
    EXPECT_EQ(left(), kept);   // gone with the quit, while the worker is still held
    held.release();
    writing.reset();   // the window goes, and the batch with it
    EXPECT_TRUE(test::waitFor([&] { return left() == kept; })) << left().join(", ").toStdString();

    // Once it has written everything, before the window had it.
    auto written = model({one, three});
    written->command = "one&three";
    written->loadTypedShortcuts();
    written->resizeSelected();
    QDeadlineTimer deadline(test::scaledMs(10'000));
    while (left().filter(QRegularExpression("^resized-.*\\.png$")).size() < kept.size() + 2 && !deadline.hasExpired())
        QThread::msleep(1);   // the window's thread takes no events meanwhile, as in a quit
    ASSERT_EQ(left().size(), kept.size() + 2);
    EXPECT_EQ(quit(), "Nubo: the Media Resizer's batch of 2 images was not saved: the program quit before it was done.\n");
    EXPECT_EQ(left(), kept);
    ASSERT_TRUE(test::waitFor([&] { return !written->busy(); }));
    EXPECT_EQ(left(), kept);
    EXPECT_EQ(calls.saved.size(), 2);
    EXPECT_TRUE(written->outputPaths().isEmpty());
}

// Leaving the resizer mid-batch held the window until the image under way
// was done, then dropped the batch: nothing saved, its outputs removed and
// nothing said. The batch is the session's now: the page goes at once, and
// the batch delivers as if the page were there, its status on the notice
// line; in desktop mode the copy's own notice stands and its resized files go.
TEST_F(MediaResizerModelTest, ABatchRunsOnAfterItsPageGoesAndDeliversAsIfItWereThere) {
    const Clip one{.key = "/one", .files = {writeImage(dir.filePath("1.png"), {40, 40})}};
    const auto resizedFiles = [&] { return QDir(attachments).entryList({"resized-*"}, QDir::Files | QDir::Hidden); };
    const struct {
        QString mode;
        qsizetype saved;
        qsizetype kept;
        QStringList notices;
    } cases[] = {
        {MediaResizerModel::createMode, 2, 2, {"Resized 2 images to 40 × 40 · Create new shortcuts."}},
        {MediaResizerModel::desktopMode, 0, 0, {}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        QDir(attachments).removeRecursively();
        calls = {};
        SessionWork work;
        QStringList notices;
        QObject::connect(&work, &SessionWork::notice, [&](const QString& text) { notices << text; });
        const QString second = dir.filePath(QString("held%1.png").arg(++round));
        test::HeldRead held(second);
        auto m = heldBatchModel(work, one, second, c.mode);
        m->resizeSelected();
        ASSERT_TRUE(held.waitForReader());   // the worker reads the second image
        m.reset();   // the page goes while the worker is held
        EXPECT_EQ(work.running(), 1);

        held.release();
        ASSERT_TRUE(test::waitFor([&] { return work.running() == 0; }, 10000));
        EXPECT_EQ(calls.saved.size(), c.saved);
        EXPECT_EQ(calls.exported.size(), c.saved == 0 ? 1 : 0);
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(resizedFiles().size(), c.kept);
    }
}

// A sign-out stops the batch and names it for the sign-in screen: nothing of
// it reaches the next account, even when its worker ends afterwards, and what
// it wrote goes once that worker has ended. Whether or not the page was there.
TEST_F(MediaResizerModelTest, ASignOutStopsTheBatchNamesItAndSavesNothing) {
    const Clip one{.key = "/one", .files = {writeImage(dir.filePath("1.png"), {40, 40})}};
    int round = 0;
    for (const bool pageStays : {false, true}) {
        SCOPED_TRACE(pageStays);
        SessionWork work;
        QStringList notices;
        QObject::connect(&work, &SessionWork::notice, [&](const QString& text) { notices << text; });
        const QString second = dir.filePath(QString("held%1.png").arg(++round));
        test::HeldRead held(second);
        auto m = heldBatchModel(work, one, second);
        m->resizeSelected();
        ASSERT_TRUE(held.waitForReader());
        if (!pageStays)
            m.reset();

        EXPECT_EQ(work.stopAll(), QStringList{"The Media Resizer's batch of 2 images was not saved."});
        held.release();
        // The stopped batch is no longer counted, but it is there until its worker ended.
        ASSERT_TRUE(test::waitFor([&] { return work.children().isEmpty(); }, 10000));
        EXPECT_TRUE(calls.saved.isEmpty());
        EXPECT_TRUE(notices.isEmpty());
        EXPECT_EQ(QDir(attachments).entryList(QDir::Files | QDir::Hidden), QStringList());
        if (m)
            EXPECT_FALSE(m->busy());
    }
}

// After a quit has stopped the batch, the session's work goes with the
// application: it gives a worker still held a moment, never more, and that
// worker removes what the batch wrote once it ends.
TEST_F(MediaResizerModelTest, TheSessionsWorkGoesWithoutWaitingForAHeldWorker) {
    const Clip one{.key = "/one", .files = {writeImage(dir.filePath("1.png"), {40, 40})}};
    const Clip two{.key = "/two", .files = {writeImage(dir.filePath("2.png"), {40, 40})}};
    const auto left = [&] { return QDir(attachments).entryList(QDir::Files | QDir::Hidden); };
    test::HeldRead held(two.files[0]);
    auto work = std::make_unique<SessionWork>();
    auto m = model({one, two});
    m->setSessionWork(work.get());
    m->command = "one&two";
    m->loadTypedShortcuts();
    m->resizeSelected();
    ASSERT_TRUE(held.waitForReader());
    m.reset();
    work.reset();   // returns while the worker is held
    EXPECT_EQ(left().size(), 1);

    held.release();
    EXPECT_TRUE(test::waitFor([&] { return left().isEmpty(); })) << left().join(", ").toStdString();
    EXPECT_TRUE(calls.saved.isEmpty());
}

// Closing the tool during an import dropped it without a word; it stops
// (its result is the page's list, which goes) and the notice line says so.
TEST_F(MediaResizerModelTest, ClosingTheToolStopsAnImportAndSaysSo) {
    SessionWork work;
    QStringList notices;
    QObject::connect(&work, &SessionWork::notice, [&](const QString& text) { notices << text; });
    for (int i = 0; i < 3; ++i)
        picker.answer << writeImage(dir.filePath(QString("i%1.png").arg(i)), {8, 8});
    auto m = model({});
    m->setSessionWork(&work);
    {
        const test::HeldPool held;   // the copy waits for a thread
        m->importImages();
        ASSERT_TRUE(m->importing());
        m.reset();
    }
    ASSERT_TRUE(test::waitFor([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList{"The Media Resizer's import of 3 images was stopped: the tool was closed before it was done."});
}

// A batch whose Nubo is killed leaves its images to the next start, which
// removes those no saved shortcut names. The batch runs in a child process
// whose worker is held for good as it reads its second image.
TEST(ResizerBatchKilled, WhatAKilledBatchWroteGoesAtTheNextStart) {
    static const char childMarker[] = "NUBO_TEST_KILLED_RESIZE";
    if (const auto job = test::childJob(childMarker)) {
        // The parent sees the worker reach the second image by the file made here.
        RegularFile::holdReadsOf(job->value(3), [reached = job->value(4)] {
            QFile(reached).open(QIODevice::WriteOnly);
            QSemaphore().acquire();
        });
        test::FakeFilePicker picker;
        MediaResizerModel model({Clip{.key = "/one", .files = {job->value(2), job->value(3)}}}, job->value(0),
                                ResizerActions{}, picker);
        model.setCopiesJournal(job->value(1));
        model.command = "one";
        model.loadTypedShortcuts();
        model.resizeSelected();
        test::waitFor([] { return false; }, 600'000);
        return;
    }
    QTemporaryDir profile;
    const QString media = profile.filePath(DB::attachmentsFolder);
    const QString first = writeImage(profile.filePath("1.png"), {40, 40});
    const QString second = writeImage(profile.filePath("2.png"), {40, 40});
    const QString reached = profile.filePath("reached");
    QProcess child;
    test::startChild(child, childMarker, {media, profile.filePath(DB::unsavedCopiesFile), first, second, reached},
                     "ResizerBatchKilled.*");
    ASSERT_TRUE(test::waitFor([&] { return QFileInfo::exists(reached); }, 30'000));   // the first image is written
    const auto left = [&] { return QDir(media).entryList(QDir::Files | QDir::Hidden); };
    ASSERT_EQ(left().size(), 1);

    child.kill();
    ASSERT_TRUE(child.waitForFinished(test::scaledMs(10'000)));
    {
        Defaults defaults;   // in memory
        DB db(defaults, profile.path());
    }
    EXPECT_EQ(left(), QStringList());
}

}  // namespace nubo
