#include "studio/cutter/VideoCutterPage.h"

#include "core/support/FileBytes.h"
#include "support/FakeFilePicker.h"
#include "support/FileDialogKeys.h"
#include "support/HeldPool.h"
#include "support/HostilePictures.h"
#include "support/KeyboardTab.h"
#include "support/MnemonicText.h"
#include "support/PaintedRows.h"
#include "support/QtLog.h"
#include "support/ScrollVisibility.h"
#include "support/TestTime.h"
#include "support/TestVideoClip.h"
#include "support/WindowActivation.h"
#include "ui/BackgroundMediaPlayer.h"
#include "ui/ElidedLabel.h"
#include "ui/FileChooser.h"
#include "ui/FocusInSight.h"
#include "ui/MediaFramework.h"
#include "ui/PlaybackControls.h"
#include "ui/VideoFrameView.h"
#include "ui/support/HeldMediaStart.h"

#include <QAccessible>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollArea>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace nubo {

namespace {

template <typename T>
T* named(QWidget& page, const QString& name) {
    for (T* widget : page.findChildren<T*>())
        if (widget->accessibleName() == name)
            return widget;
    ADD_FAILURE() << "no control " << name.toStdString();
    return nullptr;
}

QPushButton* cutButton(QWidget& page) {
    for (QPushButton* b : page.findChildren<QPushButton*>())
        if (b->text().startsWith("Cut &") || b->text() == "Saving…")
            return b;
    return nullptr;
}

}  // namespace

TEST(VideoCutterPage, TheEndFollowsTheStartWithinSliderBoundsAndTheButtonFollowsTheMode) {
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QTemporaryDir dir;
    ASSERT_TRUE(test::makeTestClip(dir.filePath("capture.mp4"), 10));
    test::FakeFilePicker picker;
    VideoCutterPage page({}, dir.filePath("Attachments"), {}, picker, dir.filePath("capture.mp4"));
    page.resize(920, 660);
    page.show();
    auto& model = page.model();
    ASSERT_EQ(model.message(), "Video loaded. Trim it or save it as a shortcut.");
    // The length is read in the background; until then the page says so and offers no range.
    auto* reading = named<QProgressBar>(page, "Reading the video");
    EXPECT_TRUE(reading->isVisible());
    EXPECT_FALSE(named<QSlider>(page, "In")->isVisible());
    ASSERT_TRUE(test::waitFor([&] { return !model.probing(); }));
    EXPECT_FALSE(reading->isVisible());
    ASSERT_NEAR(model.duration(), 10, 0.1);
    model.setEnd(5);
    auto* in = named<QSlider>(page, "In");
    auto* out = named<QSlider>(page, "Out");
    EXPECT_TRUE(in->isVisible());
    EXPECT_EQ(in->maximum(), 100);

    in->setValue(30);
    EXPECT_DOUBLE_EQ(model.end(), 5);
    in->setValue(70);
    EXPECT_NEAR(model.end(), 7.1, 1e-9);
    EXPECT_EQ(out->minimum(), 71);
    EXPECT_EQ(out->maximum(), 100);
    EXPECT_EQ(named<QLabel>(page, "Trim range")->text(), "00:07 – 00:07");
    in->setValue(100);
    EXPECT_DOUBLE_EQ(model.end(), 10);
    EXPECT_LE(out->minimum(), out->maximum());
    EXPECT_FALSE(cutButton(page)->isEnabled());   // start == end
    in->setValue(20);
    EXPECT_TRUE(cutButton(page)->isEnabled());

    EXPECT_EQ(shownText(cutButton(page)->text()), "Cut & save shortcut");
    named<QComboBox>(page, "Save as")->setCurrentIndex(1);
    EXPECT_EQ(shownText(cutButton(page)->text()), "Cut & save file");

    auto* code = named<QLineEdit>(page, "Shortcut code");
    code->setText(QString(21, 'k'));
    EXPECT_EQ(code->text(), QString(20, 'k'));

    // Both command fields show one value.
    QTest::keyClicks(named<QLineEdit>(page, "Shortcut command"), "clip1");
    EXPECT_EQ(named<QLineEdit>(page, "Library command")->text(), "clip1");
    EXPECT_EQ(named<QLabel>(page, "Media count")->text(), "1");
}

TEST(VideoCutterPage, StartsOnTheEmptyStageWithoutATrimPanel) {
    test::FakeFilePicker picker;
    // The stage without a source used to hand the empty path to an image
    // reader, which logged "QFSFileEngine::open: No file name specified".
    test::QtLog log;
    VideoCutterPage page({}, QDir::tempPath(), {}, picker);
    page.resize(1280, 810);
    page.show();
    EXPECT_FALSE(named<QSlider>(page, "In")->isVisible());
    EXPECT_FALSE(cutButton(page)->isVisible());
    EXPECT_EQ(named<QLabel>(page, "Media count")->text(), "0");
    EXPECT_FALSE(named<QLabel>(page, "Status")->isVisible());
    EXPECT_TRUE(test::QtLog::lines().filter("QFSFileEngine").isEmpty()) << test::QtLog::lines().join("\n").toStdString();
}

// The stage plays the video under the shared play / pause button and position
// bar, bound to its player, beside its own "Play from start point".
TEST(VideoCutterPage, TheStagePlaysTheVideoUnderPlaybackControls) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::makeTestClip(dir.filePath("capture.mp4"), 6));
    test::FakeFilePicker picker;
    VideoCutterPage page({}, dir.filePath("Attachments"), {}, picker, dir.filePath("capture.mp4"));
    page.resize(1280, 810);
    page.show();
    PlaybackControls* controls = page.playbackControls();
    ASSERT_TRUE(controls);
    EXPECT_TRUE(controls->isVisible());
    EXPECT_EQ(controls->player(), page.player());
    EXPECT_TRUE(named<QToolButton>(page, "Play from start point")->isVisible());
    QSlider* bar = controls->positionSlider();
    ASSERT_TRUE(test::waitFor([&] { return bar->isEnabled(); }, 15000));
    EXPECT_NEAR(bar->maximum(), 6000, 200);

    controls->playButton()->click();
    ASSERT_TRUE(test::waitFor([&] { return page.player()->playbackState() == QMediaPlayer::PlayingState; }, 5000));
    EXPECT_EQ(controls->playButton()->accessibleName(), "Pause");
    EXPECT_TRUE(test::waitFor([&] { return bar->value() > 0; }, 5000)) << "the bar follows the playback";
}

// Opened while a new home's media framework still scans its plugins, the page
// comes at once and answers, says its player is loading, and plays the
// capture once the start has ended; a page left meanwhile goes at once too.
TEST(VideoCutterPage, OpensAndAnswersWhileTheMediaFrameworkFirstStarts) {
    test::HeldMediaStart start;
    ASSERT_TRUE(start.held());
    QTemporaryDir dir;
    ASSERT_TRUE(test::makeTestClip(dir.filePath("capture.mp4"), 6));
    test::FakeFilePicker picker;
    MediaFramework::startInBackground();   // as the program does at its start

    auto left = std::make_unique<VideoCutterPage>(QList<Clip>{}, dir.filePath("Attachments"), CutterActions{}, picker,
                                                  dir.filePath("capture.mp4"));
    left->show();
    left.reset();
    VideoCutterPage page({}, dir.filePath("Attachments"), {}, picker, dir.filePath("capture.mp4"));
    page.resize(1280, 810);
    page.show();
    QTest::keyClicks(named<QLineEdit>(page, "Shortcut command"), "clip1");
    EXPECT_EQ(named<QLineEdit>(page, "Library command")->text(), "clip1");
    ASSERT_FALSE(start.gaveUp()) << "the window's thread waited for the media framework";
    auto* video = named<VideoFrameView>(page, "Video");
    EXPECT_TRUE(video->isVisible());
    EXPECT_FALSE(video->videoSink());   // it says the player is loading
    EXPECT_FALSE(MediaFramework::isReady());

    start.letGo();
    ASSERT_TRUE(test::waitFor([&] { return video->hasFrame(); }, 30000));
    EXPECT_TRUE(MediaFramework::isReady());
    page.playbackControls()->playButton()->click();
    EXPECT_TRUE(test::waitFor([&] { return page.player()->playbackState() == QMediaPlayer::PlayingState; }, 5000));
}

TEST(VideoCutterPage, TheLibraryKeepsItsRowsWhileTrimmingAndThumbnailsArriveLater) {
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QTemporaryDir dir;
    ASSERT_TRUE(test::makeTestClip(dir.filePath("clip.mp4"), 3));
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(dir.filePath("photo.jpg")));
    test::FakeFilePicker picker;
    picker.answer = {dir.filePath("photo.jpg"), dir.filePath("clip.mp4")};
    VideoCutterPage page({}, dir.filePath("Attachments"), {}, picker);
    page.resize(920, 660);
    page.show();
    page.model().setMediaTypeFilter("All");
    page.model().importMedia();
    ASSERT_TRUE(test::waitFor([&] { return !page.model().importing(); }));
    auto* media = named<QListWidget>(page, "Media");
    ASSERT_EQ(media->count(), 2);
    QListWidgetItem* photoRow = media->item(0);
    ASSERT_TRUE(photoRow->text().contains("photo.jpg"));
    // The imported copy's long name never widens the page past the smallest window's studio,
    // nor runs past the list's edge: it is cut in the middle with "…".
    EXPECT_LE(page.minimumSizeHint().width(), 630);
    test::PaintedRows rows(media);
    media->doItemsLayout();
    media->viewport()->grab();
    const test::PaintedRows::Painted painted = rows.painted(media->indexFromItem(photoRow));
    ASSERT_TRUE(painted.rect.isValid()) << "the row was not drawn";
    EXPECT_LE(painted.rect.right(), media->viewport()->width());
    EXPECT_EQ(painted.elide, Qt::ElideMiddle);

    // The photo is decoded away from the page; its tile then shows it.
    EXPECT_TRUE(nubo::test::waitFor([&] {
        const QImage shown = photoRow->icon().pixmap(54, 42).toImage();
        if (shown.isNull()) return false;
        const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        const QColor wanted(Qt::darkCyan);   // within what JPEG changes
        return std::abs(centre.red() - wanted.red()) + std::abs(centre.green() - wanted.green()) +
                   std::abs(centre.blue() - wanted.blue()) < 24;
    }, 5000));
    named<QSlider>(page, "In")->setValue(10);
    named<QSlider>(page, "Out")->setValue(20);
    EXPECT_EQ(media->item(0), photoRow) << "a trim change rebuilt the library";
}

// The stage decoded a chosen still on the window's thread, whatever its size
// or bytes. It is read on the pictures' own threads, the stage empty until the
// picture comes; a file that cannot be shown names itself and why. A screen
// reader heard only "Image" over the reason: the stage reads as its reason
// while it shows one, a name like markup shown as written, and as "Image"
// again over a picture.
TEST(VideoCutterPage, AStillIsReadOffTheWindowsThreadAndOneThatCannotBeShownSaysWhy) {
    QTemporaryDir dir;
    QImage photo(320, 200, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(dir.filePath("still.png")));
    test::writeBytes(dir.filePath("text.png"), test::pngClaiming("tEXt", 0x7fffffff, "abc"));
    test::writeBytes(dir.filePath("<i>scans.jpg"),
                     test::jpegWithScansRepeated(test::libjpegPicture(64, 48, JCS_RGB, true), 600));
    test::FakeFilePicker picker;
    VideoCutterPage page({}, dir.filePath("Attachments"), {}, picker);
    page.resize(920, 660);
    page.show();
    auto* image = named<QLabel>(page, "Image");
    ASSERT_TRUE(image);
    const auto readAloud = [image] { return QAccessible::queryAccessibleInterface(image)->text(QAccessible::Name); };
    page.model().selectMedia(dir.filePath("still.png"));
    EXPECT_TRUE(image->pixmap().isNull()) << "read on the window's thread";
    EXPECT_TRUE(image->isVisible());
    ASSERT_TRUE(test::waitFor([&] { return !image->pixmap().isNull(); }));
    const QImage shown = image->pixmap().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::darkCyan));
    EXPECT_EQ(readAloud(), "Image");

    const struct {
        const char* file;
        QString why;
    } refused[] = {
        {"text.png", "Could not show text.png: the file is cut short."},
        {"<i>scans.jpg", "Could not show <i>scans.jpg: it is drawn in more than 500 scans."},
    };
    for (const auto& c : refused) {
        page.model().selectMedia(dir.filePath(c.file));
        EXPECT_TRUE(image->pixmap().isNull()) << "the earlier file's picture under this one's name";
        EXPECT_TRUE(test::waitFor([&] { return image->text() == c.why; })) << image->text().toStdString();
        EXPECT_TRUE(image->isVisible());
        EXPECT_EQ(readAloud(), c.why);
        EXPECT_TRUE(image->textFormat() == Qt::PlainText || !Qt::mightBeRichText(image->text()))
            << c.file << " is drawn as markup";
    }
    page.model().selectMedia(dir.filePath("still.png"));
    ASSERT_TRUE(test::waitFor([&] { return !image->pixmap().isNull(); }));
    EXPECT_EQ(readAloud(), "Image");
}

// The stage and the media list show the name the user picked, never the
// name of the program's copy of it.
TEST(VideoCutterPage, AnImportReadsAsThePickedName) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::makeTestClip(dir.filePath("clip.mp4"), 0.5));
    test::FakeFilePicker picker;
    picker.answer = {dir.filePath("clip.mp4")};
    VideoCutterPage page({}, dir.filePath("Attachments"), {}, picker);
    page.resize(920, 660);
    page.show();
    page.model().importMedia();
    ASSERT_TRUE(test::waitFor([&] { return !page.model().importing(); }));
    ASSERT_TRUE(QFileInfo(page.model().sourcePath()).fileName().startsWith("studio-"));
    auto* media = named<QListWidget>(page, "Media");
    ASSERT_EQ(media->count(), 1);
    EXPECT_EQ(media->item(0)->text().section(u'\n', 0, 0), "clip.mp4");
    QStringList stage;
    for (const ElidedLabel* label : page.findChildren<ElidedLabel*>()) stage << label->fullText();
    EXPECT_TRUE(stage.contains("clip.mp4")) << stage.join(" | ").toStdString();
}

}  // namespace nubo

namespace nubo {
namespace {
namespace cutter_import_keys {

// Answers the import's question with one file, through the desktop's own
// dialog (answered by keys) when it has one or at once, and counts how often it
// was asked; a question asked again is cancelled without a dialog.
struct CountingChooser : FileChooser {
    explicit CountingChooser(QString file) : file(std::move(file)) {}
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString& title, const QString& folder, const QString& filter) override {
        if (++asked > 1) return {};
        if (!dialogs) return {file};
        test::answerFileDialogByKeys(file);
        return dialogs->openFiles(title, folder, filter);
    }

    QString file;
    std::unique_ptr<DialogFileChooser> dialogs;
    int asked = 0;
};

std::string keyboardPlace(QWidget* widget) {
    if (!widget) return "nothing";
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return shownText(button->text()).toStdString();
    return widget->accessibleName().isEmpty() ? widget->metaObject()->className() : widget->accessibleName().toStdString();
}

}  // namespace cutter_import_keys
}  // namespace

// "Import media…" pressed by keys keeps the keyboard while the copy it started
// runs on the worker pool, the file chosen in the desktop's dialog or answered
// at once: it says it is busy and a second press asks for nothing. Once the
// media landed the keyboard is still there, in sight in the scroll area the
// page sits in, however far down the imported media and the status land.
TEST(VideoCutterPage, AnImportByKeysKeepsTheKeyboardOnImportThroughoutInSight) {
    using namespace cutter_import_keys;
    installFocusInSight();
    QTemporaryDir dir;
    ASSERT_TRUE(test::makeTestClip(dir.filePath("clip.mp4"), 0.5));
    for (const bool byDialog : {false, true}) {
        const char* how = byDialog ? "chosen in the dialog" : "answered at once";
        // Where the keyboard went while the copy ran, other than "Import media…".
        QStringList movedTo;
        CountingChooser chooser(dir.filePath("clip.mp4"));
        QScrollArea window;
        window.setWidgetResizable(true);
        if (byDialog) chooser.dialogs = std::make_unique<DialogFileChooser>(&window);
        auto* page = new VideoCutterPage({}, dir.filePath("Attachments"), {}, chooser);
        window.setWidget(page);
        window.resize(700, 420);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(test::waitUntilActiveItself(&window)) << how;
        QPushButton* import = nullptr;
        for (QPushButton* button : page->findChildren<QPushButton*>())
            if (shownText(button->text()) == QStringLiteral("Import media…")) import = button;
        ASSERT_NE(import, nullptr);
        test::tabInto(import);
        ASSERT_EQ(QApplication::focusWidget(), import) << how;
        QObject::connect(qApp, &QApplication::focusChanged, &window, [&](QWidget*, QWidget* now) {
            if (page->model().importing() && now != import) movedTo << QString::fromStdString(keyboardPlace(now));
        });

        auto held = std::make_unique<test::HeldPool>();   // the copy waits, as a large one takes seconds
        QTest::keyClick(import, Qt::Key_Space);   // returns once the dialog is answered
        ASSERT_TRUE(page->model().importing()) << how;
        ASSERT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == &window; })) << how;
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        // The window's own focus widget: Qt passes the keyboard on unannounced in a window not yet active again.
        EXPECT_EQ(window.focusWidget(), import) << how << ": while copying the keyboard is on " << keyboardPlace(window.focusWidget());
        EXPECT_FALSE(import->accessibleDescription().isEmpty()) << how;
        QTest::keyClick(import, Qt::Key_Space);
        EXPECT_EQ(chooser.asked, 1) << how << ": a press while copying asked again";
        EXPECT_TRUE(page->model().importing()) << how;

        held.reset();
        ASSERT_TRUE(test::waitFor([&] { return !page->model().importing() && page->model().message().startsWith("Imported"); }))
            << how << ": " << page->model().message().toStdString();
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), import) << how << ": the keyboard is on " << keyboardPlace(QApplication::focusWidget());
        EXPECT_TRUE(movedTo.isEmpty()) << how << ": the keyboard went to " << movedTo.join(", ").toStdString();
        EXPECT_TRUE(import->accessibleDescription().isEmpty()) << how;
        EXPECT_TRUE(test::shownWhole(import)) << how;
    }
}

}  // namespace nubo

namespace nubo {

// "Load" with nothing typed is refused with a line that says what is missing:
// on a page taller than the window, pressed by keys or by pointer, either Load
// keeps the keyboard and stays in sight, and the line shows beside it.
TEST(VideoCutterPage, ARefusedLoadShowsItsReasonBesideTheLoadPressed) {
    installFocusInSight();
    const struct {
        const char* how;
        int load;   // 0: the stage's, 1: the library's
        bool byKeys;
    } presses[] = {{"the stage's Load by keys", 0, true},
                   {"the stage's Load by pointer", 0, false},
                   {"the library's Load by keys", 1, true},
                   {"the library's Load by pointer", 1, false}};
    for (const auto& press : presses) {
        test::FakeFilePicker picker;
        QScrollArea window;
        window.setWidgetResizable(true);
        auto* page = new VideoCutterPage({}, QDir::tempPath(), {}, picker);
        window.setWidget(page);
        window.resize(700, 420);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(test::waitUntilActiveItself(&window)) << press.how;
        QList<QPushButton*> loads;
        for (QPushButton* button : page->findChildren<QPushButton*>())
            if (button->text() == "Load") loads << button;
        ASSERT_EQ(loads.size(), 2);
        QPushButton* load = loads.at(press.load);
        if (press.byKeys) {
            test::tabInto(load);
            QTest::keyClick(load, Qt::Key_Space);
        } else {
            QTest::mouseClick(load, Qt::LeftButton);
        }
        auto* status = named<QLabel>(*page, "Status");
        ASSERT_TRUE(test::waitFor([&] { return status->isVisible() && status->text().startsWith("Type a shortcut command"); }))
            << press.how;
        test::waitFor([&] { return test::shownWhole(status); });
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), load) << press.how;
        EXPECT_TRUE(test::shownWhole(load)) << press.how;
        EXPECT_TRUE(test::shownWhole(status)) << press.how;
    }
}

}  // namespace nubo

namespace nubo {

// "Cut & save" pressed by keys keeps the keyboard for the whole cut, ffmpeg's
// run and the copy to the Desktop after it: it says it is busy, and a second
// press starts nothing. Disabled meanwhile, it passed the keyboard on to
// "Search media" for as long as the cut took.
TEST(VideoCutterPage, ACutByKeysKeepsTheKeyboardOnCutAndSave) {
    installFocusInSight();
    QTemporaryDir dir;
    ASSERT_TRUE(test::makeTestClip(dir.filePath("capture.mp4"), 1));
    int exports = 0;
    std::function<void(bool, const QStringList&)> landing;
    CutterActions actions;
    actions.exportToDesktop = [&](const Clip&, QObject*, std::function<void(bool, const QStringList&)> landed) {
        ++exports;
        landing = std::move(landed);   // the copy lands when the test says so
    };
    test::FakeFilePicker picker;
    QScrollArea window;
    window.setWidgetResizable(true);
    auto* page = new VideoCutterPage({}, dir.filePath("Attachments"), actions, picker, dir.filePath("capture.mp4"));
    window.setWidget(page);
    window.resize(700, 420);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::waitUntilActiveItself(&window));
    ASSERT_TRUE(test::waitFor([&] { return !page->model().probing(); }));
    named<QComboBox>(*page, "Save as")->setCurrentIndex(1);
    QPushButton* cut = cutButton(*page);
    ASSERT_TRUE(cut && cut->isEnabled());
    test::tabInto(cut);
    ASSERT_EQ(QApplication::focusWidget(), cut);
    QStringList movedTo;
    QObject::connect(qApp, &QApplication::focusChanged, &window, [&](QWidget*, QWidget* now) {
        if (page->model().busy() && now != cut) movedTo << (now ? now->accessibleName() : QStringLiteral("nothing"));
    });

    QTest::keyClick(cut, Qt::Key_Space);
    ASSERT_TRUE(page->model().busy());
    EXPECT_EQ(window.focusWidget(), cut);
    EXPECT_FALSE(cut->accessibleDescription().isEmpty());
    ASSERT_TRUE(test::waitFor([&] { return bool(landing); }, 30000)) << page->model().message().toStdString();
    QTest::keyClick(cut, Qt::Key_Space);
    EXPECT_EQ(exports, 1) << "a press while busy cut again";
    EXPECT_EQ(page->model().message(), "Exporting trimmed video…");

    std::exchange(landing, nullptr)(true, {"Nubo-capture-cut.mp4"});
    for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
    EXPECT_FALSE(page->model().busy());
    EXPECT_EQ(QApplication::focusWidget(), cut);
    EXPECT_TRUE(movedTo.isEmpty()) << "the keyboard went to " << movedTo.join(", ").toStdString();
    EXPECT_TRUE(cut->accessibleDescription().isEmpty());
    EXPECT_EQ(named<QLabel>(*page, "Status")->text(), "Video cut and saved to Desktop as Nubo-capture-cut.mp4.");
}

// A length that could not be read (ffprobe failed, or gave up on a loaded
// machine) hid the trim controls without a word. The line says so now, and
// "Try again", reached by keys, reads it again, says how that read ended and
// shows them.
TEST(VideoCutterPage, AFailedLengthReadSaysSoAndATryAgainShowsTheTrimControls) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::makeTestClip(dir.filePath("clip.mp4"), 3));
    test::FakeFilePicker picker;
    VideoCutterPage page({}, dir.filePath("Attachments"), {}, picker);
    page.resize(920, 660);
    page.show();
    double length = 0;   // what the next read gives
    page.model().setProbe([&](const QString&) { return length; });
    page.model().selectMedia(dir.filePath("clip.mp4"));
    ASSERT_TRUE(test::waitFor([&] { return !page.model().probing(); }));
    auto* status = named<QLabel>(page, "Status");
    auto* retry = named<QPushButton>(page, "Try reading the video again");
    EXPECT_EQ(status->text(), "Could not read the length of clip.mp4, so it cannot be trimmed.");
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(retry->isVisible());
    EXPECT_FALSE(named<QSlider>(page, "In")->isVisible());

    length = 3;
    test::tabInto(retry);
    QTest::keyClick(retry, Qt::Key_Space);
    EXPECT_EQ(status->text(), "Reading the video…");
    ASSERT_TRUE(test::waitFor([&] { return !page.model().probing(); }));
    // The read that ended is the line's last word, for a screen reader hears nothing else.
    EXPECT_EQ(status->text(), "Video loaded. Trim it or save it as a shortcut.");
    EXPECT_DOUBLE_EQ(page.model().duration(), 3);
    EXPECT_TRUE(named<QSlider>(page, "In")->isVisible());
    EXPECT_TRUE(cutButton(page)->isEnabled());
    EXPECT_FALSE(retry->isVisible());
}

}  // namespace nubo
