#include "studio/resizer/MediaResizerPage.h"

#include "core/support/FileBytes.h"
#include "support/FakeFilePicker.h"
#include "support/HeldPool.h"
#include "support/HostilePictures.h"
#include "support/KeyboardTab.h"
#include "support/MnemonicText.h"
#include "support/PaintedRows.h"
#include "support/QtLog.h"
#include "support/QtPrinters.h"
#include "support/TestTime.h"
#include "support/WindowActivation.h"
#include "ui/FocusInSight.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>


namespace nubo {

namespace {

class MediaResizerPageTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::FakeFilePicker picker;
    QList<Clip> saved;
    QString capture = [this] {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(dir.filePath("crop.png"));
        return dir.filePath("crop.png");
    }();
    MediaResizerPage page{{}, dir.filePath("Attachments"),
                          ResizerActions{[this](const Clip& c) { saved.append(c); return true; }, {}, {}, {}},
                          picker, capture};

    template <typename T>
    T* named(const QString& name) {
        for (T* widget : page.findChildren<T*>())
            if (widget->accessibleName() == name || widget->property("text").toString() == name)
                return widget;
        ADD_FAILURE() << "no control " << name.toStdString();
        return nullptr;
    }
    // A second page over the capture (and `clips`), in a scroll area filling
    // `window`, as the window shows it, with the keyboard's focus ring on.
    MediaResizerPage* scrolledInWindow(QWidget& window, const QList<Clip>& clips = {}) {
        installFocusInSight();
        auto* column = new QVBoxLayout(&window);
        auto* scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        auto* resizer = new MediaResizerPage(
            clips, dir.filePath("Attachments"),
            ResizerActions{[this](const Clip& c) { saved.append(c); return true; }, {}, {}, {}}, picker, capture);
        scroll->setWidget(resizer);
        column->addWidget(scroll);
        return resizer;
    }
    static void showActive(QWidget& window) {
        window.resize(1100, 760);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(test::waitUntilActiveItself(&window));
    }
    // The resizer's "Resize & save shortcut", enabled and holding the keyboard, as Tab brings it there.
    static void tabToResize(const MediaResizerPage& resizer, QPushButton*& resize) {
        resize = resizeButtonOf(resizer);
        ASSERT_TRUE(resize && resize->isEnabled());
        test::tabInto(resize);
        ASSERT_EQ(QApplication::focusWidget(), resize);
    }
    QPushButton* resizeButton() { return resizeButtonOf(page); }
    static QPushButton* resizeButtonOf(const MediaResizerPage& resizer) {
        for (QPushButton* b : resizer.findChildren<QPushButton*>())
            if (b->text().startsWith("Resize"))
                return b;
        return nullptr;
    }
};

// Records the accessible name of each widget as a focus event reaches it.
class ResizerFocusArrivals : public QObject {
public:
    explicit ResizerFocusArrivals(QStringList& names) : m_names(names) { qApp->installEventFilter(this); }
    ~ResizerFocusArrivals() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType())
            m_names << QAccessible::queryAccessibleInterface(watched)->text(QAccessible::Name);
        return false;
    }

private:
    QStringList& m_names;
};

}  // namespace

// The empty path of "no image chosen" used to reach an image reader, which
// logged "QFSFileEngine::open: No file name specified" at every redraw.
TEST_F(MediaResizerPageTest, LoadingAndResizingLogNoFileWarnings) {
    const QString photo = dir.filePath("photo.png");
    QImage(320, 200, QImage::Format_RGB32).save(photo);
    const Clip clip{.key = "/photo", .files = {photo}};
    test::QtLog log;
    MediaResizerPage loading{{clip}, dir.filePath("Attachments"),
                             ResizerActions{[this](const Clip& c) { saved.append(c); return true; }, {}, {}, {}},
                             picker};
    loading.resize(920, 660);
    loading.show();
    loading.model().loadShortcut(clip);
    EXPECT_EQ(loading.model().selectedPath(), photo);
    loading.model().resizeSelected();
    ASSERT_TRUE(test::waitFor([&] { return !saved.isEmpty(); }));
    EXPECT_TRUE(test::QtLog::lines().filter("QFSFileEngine").isEmpty()) << test::QtLog::lines().join("\n").toStdString();
}

// Load and every setting change read each loaded image at full size on the
// window's thread, seconds for ten large photos. The pictures are read on the
// worker pool, once while a file is unchanged, and land in their own rows;
// meanwhile the rows and the preview hold a placeholder.
TEST_F(MediaResizerPageTest, PicturesAreReadOffTheWindowsThreadOnceAndLandInTheirRows) {
    const QString red = "#ffff0000", green = "#ff00ff00", blue = "#ff0000ff", yellow = "#ffffff00";
    const auto paint = [&](const QString& file, const QString& colour) {
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(QColor(colour));
        image.save(dir.filePath(file));
        return dir.filePath(file);
    };
    const QList<Clip> clips{Clip{.key = "/p0", .files = {paint("p0.png", red)}},
                            Clip{.key = "/p1", .files = {paint("p1.png", green)}},
                            Clip{.key = "/p2", .files = {paint("p2.png", blue)}}};
    MediaResizerPage loading{clips, dir.filePath("Attachments"), ResizerActions{}, picker};
    loading.resize(920, 660);
    loading.show();
    auto* list = loading.findChild<QListWidget*>();
    auto* preview = loading.findChildren<QStackedWidget*>().last();
    // The colour at a picture's centre: a placeholder has none of the files' colours.
    const auto centre = [](const QPixmap& picture) {
        return picture.isNull() ? QString("none") : picture.toImage().pixelColor(picture.width() / 2, picture.height() / 2).name(QColor::HexArgb);
    };
    const auto shown = [&] {
        QStringList colours;
        for (int row = 0; row < list->count(); ++row) colours << centre(list->item(row)->icon().pixmap(58, 50));
        auto* label = qobject_cast<QLabel*>(preview->currentWidget());
        return colours << (label ? centre(label->pixmap()) : QString("none"));
    };
    {
        const test::HeldPool held;   // nothing is read off the window's thread meanwhile
        loading.model().command = "p0&p1&p2";
        loading.model().loadTypedShortcuts();
        ASSERT_EQ(list->count(), 3);
        for (const QString& colour : shown())
            EXPECT_FALSE(colour == red || colour == green || colour == blue) << colour.toStdString() << " was read on the window's thread";
        EXPECT_EQ(preview->currentWidget()->accessibleName(), "Source preview");
    }
    const QStringList landed{red, green, blue, red};   // the rows, then the preview of the first
    ASSERT_TRUE(test::waitFor([&] { return shown() == landed; })) << shown().join(' ').toStdString();

    // Known pictures need no new read: a setting change shows them while the pool is busy.
    {
        const test::HeldPool held;
        loading.model().setRatio("1:1");
        EXPECT_EQ(shown(), landed);
    }

    // A changed file is read again.
    paint("p1.png", yellow);
    QFile file(dir.filePath("p1.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    loading.model().setRatio("16:9");
    const QStringList changed{red, yellow, blue, red};
    EXPECT_TRUE(test::waitFor([&] { return shown() == changed; })) << shown().join(' ').toStdString();
}

// A loaded picture the reader refuses or cannot read left the preview saying
// "Open an image to start", with ten images in the list: it names the
// picture and says why, and the picture's row keeps the generic icon. An
// ordinary photo of 24 MP, progressive with colour at full resolution, was
// refused from its headers; it shows. A screen reader heard only "Source
// preview" over the reason: the preview reads as its reason while it shows
// one, a name like markup shown as written, a turned name set apart, and by
// its name again over a picture.
TEST_F(MediaResizerPageTest, APictureWithoutAPreviewIsNamedWithWhyAndAnOrdinaryPhotoShows) {
    test::writeBytes(dir.filePath("text.png"), test::pngClaiming("tEXt", 0x7fffffff, "abc"));
    test::writeBytes(dir.filePath("frame.jpg"), test::progressiveJpegClaiming(16000));
    test::writeBytes(dir.filePath("notes.png"), "not a picture");
    test::writeBytes(dir.filePath("<b>bold.png"), "not a picture");
    test::writeBytes(dir.filePath("evil\u202Egnp.png"), "not a picture");
    test::writeBytes(dir.filePath("photo.jpg"), test::libjpegPicture(6000, 4000, JCS_RGB, true));
    const QStringList files{dir.filePath("text.png"),    dir.filePath("frame.jpg"),          dir.filePath("notes.png"),
                            dir.filePath("<b>bold.png"), dir.filePath("evil\u202Egnp.png"), dir.filePath("photo.jpg")};
    const Clip clip{.key = "/pictures", .files = files};
    MediaResizerPage loading{{clip}, dir.filePath("Attachments"), ResizerActions{}, picker};
    loading.resize(920, 660);
    loading.show();
    loading.model().loadShortcut(clip);
    auto* list = loading.findChild<QListWidget*>();
    ASSERT_EQ(list->count(), files.size());
    auto* stack = loading.findChildren<QStackedWidget*>().last();
    QLabel* preview = nullptr;
    const QImage placeholder =
        symbolIcon("photo", Theme::of(&loading).color(Theme::Role::SecondaryText)).pixmap(58, 50).toImage();
    const QString why[] = {
        "No preview of text.png: the file is cut short.",
        "No preview of frame.jpg: reading it would take 489 MB, more than the 256 MB a picture may use.",
        "No preview of notes.png: it is not a picture.",
        "No preview of <b>bold.png: it is not a picture.",
        // A name that turns direction turns only itself, not the reason after it.
        "No preview of \u2068evil\u202Egnp.png\u2069: it is not a picture.",
        "",   // the photo shows
    };
    for (int row = 0; row < files.size(); ++row) {
        loading.model().setSelectedPath(files[row]);
        EXPECT_TRUE(test::waitFor([&] {
            preview = qobject_cast<QLabel*>(stack->currentWidget());
            return preview && (why[row].isEmpty() ? !preview->pixmap().isNull() : preview->text() == why[row]);
        })) << files[row].toStdString() << ": " << (preview ? preview->text().toStdString() : "no preview");
        EXPECT_EQ(list->item(row)->icon().pixmap(58, 50).toImage() == placeholder, !why[row].isEmpty()) << row;
        ASSERT_TRUE(preview);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(preview)->text(QAccessible::Name),
                  why[row].isEmpty() ? "Source preview" : why[row]);
        EXPECT_TRUE(preview->textFormat() == Qt::PlainText || !Qt::mightBeRichText(preview->text()))
            << preview->text().toStdString() << " is drawn as markup";
    }
}

// Space on "Resize & save shortcut" disabled it for the batch, and the
// keyboard went on out of the page, to the window's floating "Voice search"
// button, for the whole batch. It stays on the page, and is on the button
// again once the button is enabled again.
TEST_F(MediaResizerPageTest, AResizeByKeysKeepsTheKeyboardOnThePageAndThenOnTheButton) {
    QWidget window;
    MediaResizerPage* resizer = scrolledInWindow(window);
    auto* voice = new QPushButton("Voice search", &window);   // the window's controls after the page
    window.layout()->addWidget(voice);
    ASSERT_NO_FATAL_FAILURE(showActive(window));
    ASSERT_EQ(resizer->model().allPaths(), QStringList{capture});
    QPushButton* resize = nullptr;
    ASSERT_NO_FATAL_FAILURE(tabToResize(*resizer, resize));
    QStringList left;
    QObject::connect(qApp, &QApplication::focusChanged, &window, [&](QWidget*, QWidget* now) {
        if (!now || !resizer->isAncestorOf(now)) left << (now ? now->accessibleName() + now->property("text").toString() : "nothing");
    });

    {
        const test::HeldPool held;   // the batch waits for the pool meanwhile
        QTest::keyClick(resize, Qt::Key_Space);
        ASSERT_TRUE(resizer->model().busy());
        EXPECT_FALSE(resize->isEnabled());
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        EXPECT_TRUE(resizer->isAncestorOf(QApplication::focusWidget()));
    }
    ASSERT_TRUE(test::waitFor([&] { return !resizer->model().busy(); }));
    for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(saved.size(), 1);
    EXPECT_TRUE(resize->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), resize);
    EXPECT_TRUE(left.isEmpty()) << "the keyboard went to " << left.join(", ").toStdString();
}

// After Space on "Resize & save shortcut" a screen reader heard the list,
// then the button's row as a nameless part of "Name your output", then the
// row again, and never that a batch was under way: the keyboard comes to the
// busy row once, named by then, and goes nowhere else on the way.
TEST_F(MediaResizerPageTest, ASpaceOnResizeBringsTheKeyboardOnceToTheBusyRowAlreadyNamed) {
    QWidget window;
    MediaResizerPage* resizer = scrolledInWindow(window);
    ASSERT_NO_FATAL_FAILURE(showActive(window));
    QPushButton* resize = nullptr;
    ASSERT_NO_FATAL_FAILURE(tabToResize(*resizer, resize));

    // What a screen reader hears at each arrival: the name as the focus event reaches it.
    QStringList arrivals;
    ResizerFocusArrivals heard(arrivals);
    int moves = 0;
    QObject::connect(qApp, &QApplication::focusChanged, &window, [&] { ++moves; });
    {
        const test::HeldPool held;   // the batch waits for the pool meanwhile
        QTest::keyClick(resize, Qt::Key_Space);
        ASSERT_TRUE(resizer->model().busy());
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        EXPECT_EQ(arrivals, QStringList{"Busy resizing images"});
        EXPECT_EQ(moves, 1);
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->text(QAccessible::Name),
                  "Busy resizing images");
    }
    ASSERT_TRUE(test::waitFor([&] { return !resizer->model().busy(); }));
    EXPECT_TRUE(test::waitFor([&] { return QApplication::focusWidget() == resize; }));
}

// The same in a real batch, with the worker pool free, whether it ends at the
// next turn or after a few large photos: every arrival of the keyboard on the
// way to the busy row and back is heard with its name, and the row is named
// for the batch whenever it holds the keyboard.
TEST_F(MediaResizerPageTest, ARealBatchBringsTheKeyboardToTheBusyRowOnlyOnceItIsNamed) {
    Clip photos{.key = "/photos", .name = "Photos"};
    for (int n = 0; n < 3; ++n) {
        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(n * 100, 200, 200));
        photos.files << dir.filePath(QStringLiteral("photo%1.png").arg(n));
        ASSERT_TRUE(image.save(photos.files.last()));
    }
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "three large photos" : "one small picture");
        saved.clear();
        QWidget window;
        MediaResizerPage* resizer = scrolledInWindow(window, {photos});
        ASSERT_NO_FATAL_FAILURE(showActive(window));
        if (large) resizer->model().loadShortcut(photos);
        ASSERT_EQ(resizer->model().allPaths().size(), large ? 4 : 1);   // the capture and the photos
        QPushButton* resize = nullptr;
        ASSERT_NO_FATAL_FAILURE(tabToResize(*resizer, resize));

        QStringList arrivals;
        ResizerFocusArrivals heard(arrivals);
        QStringList heldBy;   // the keyboard's holder's name at each change the batch brings
        QObject::connect(&resizer->model(), &MediaResizerModel::changed, &window, [&] {
            if (QWidget* holder = QApplication::focusWidget(); holder && resizer->model().busy())
                heldBy << QAccessible::queryAccessibleInterface(holder)->text(QAccessible::Name);
        });
        QTest::keyClick(resize, Qt::Key_Space);
        ASSERT_TRUE(test::waitFor([&] { return !resizer->model().busy(); }, 15000));
        ASSERT_TRUE(test::waitFor([&] { return QApplication::focusWidget() == resize; }));
        EXPECT_EQ(saved.size(), large ? 2 : 1);   // a shortcut for each loaded
        EXPECT_EQ(arrivals, (QStringList{"Busy resizing images", "Resize & save shortcut"}));
        EXPECT_FALSE(heldBy.isEmpty());
        for (const QString& name : std::as_const(heldBy)) EXPECT_EQ(name, "Busy resizing images");
    }
}

// The page is no dialog: Return in the shortcut field loads through the
// "Load" button, and does nothing while no shortcut matches.
TEST_F(MediaResizerPageTest, ReturnInTheShortcutFieldLoadsWhatMatches) {
    const QString photo = dir.filePath("photo.png");
    QImage(320, 200, QImage::Format_RGB32).save(photo);
    const Clip clip{.key = "/photo", .files = {photo}};
    MediaResizerPage loading{{clip}, dir.filePath("Attachments"), ResizerActions{}, picker};
    loading.show();
    QLineEdit* command = nullptr;
    for (QLineEdit* field : loading.findChildren<QLineEdit*>())
        if (field->accessibleName() == "Shortcut") command = field;
    ASSERT_TRUE(command);
    QTest::keyClicks(command, "/nothing");
    QTest::keyClick(command, Qt::Key_Return);
    EXPECT_TRUE(loading.model().message().isEmpty()) << loading.model().message().toStdString();
    command->clear();
    QTest::keyClicks(command, "/photo");
    QTest::keyClick(command, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(loading.model().selectedPath(), photo);
}

TEST_F(MediaResizerPageTest, LoadsTheCaptureAndAppliesAPresetThenResetsToTheOriginal) {
    page.resize(920, 660);
    page.show();
    EXPECT_EQ(page.model().message(), "Screen capture ready. Resize it or save it as a shortcut.");
    EXPECT_EQ(named<QLineEdit>("Width")->text(), "640");
    auto* presets = named<QPushButton>("Size presets");
    QAction* social = nullptr;
    for (QAction* action : presets->menu()->actions())
        if (action->text() == "Social portrait · 1080 × 1350")
            social = action;
    ASSERT_TRUE(social);
    social->trigger();
    EXPECT_EQ(named<QLineEdit>("Width")->text(), "1080");
    EXPECT_EQ(named<QLineEdit>("Height")->text(), "1350");
    EXPECT_TRUE(named<QPushButton>("Aspect 4:5")->isChecked());

    // A typed width follows the lock, once: no drift from the written height.
    auto* width = named<QLineEdit>("Width");
    width->selectAll();
    QTest::keyClicks(width, "1000");
    EXPECT_EQ(named<QLineEdit>("Height")->text(), "1250");
    named<QCheckBox>("Lock aspect")->setChecked(false);
    EXPECT_EQ(named<QLabel>("link.slash")->accessibleName(), "link.slash");

    EXPECT_FALSE(named<QPushButton>("Reset editor")->isVisible());
    resizeButton()->click();
    ASSERT_TRUE(test::waitFor([&] { return !saved.isEmpty(); }));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(QImage(saved[0].files[0]).size(), QSize(1000, 1250));
    EXPECT_EQ(page.model().message(), "Resized 1 image to 1000 × 1250 · Create new shortcuts.");
    auto* preview = page.findChildren<QStackedWidget*>().last();
    EXPECT_EQ(preview->currentWidget()->findChild<QLabel*>()->accessibleName(), "Resized output");
    named<QPushButton>("Back to source")->click();
    EXPECT_EQ(preview->currentWidget()->accessibleName(), "Source preview");
    named<QPushButton>("Show resized output")->click();
    EXPECT_NE(preview->currentWidget()->accessibleName(), "Source preview");

    named<QPushButton>("Reset editor")->click();
    EXPECT_EQ(page.model().message(), "Resizer settings reset to the original image.");
    EXPECT_TRUE(named<QPushButton>("Aspect Original")->isChecked());
    EXPECT_TRUE(named<QCheckBox>("Lock aspect")->isChecked());
    EXPECT_EQ(named<QLineEdit>("Width")->text(), "640");
    EXPECT_EQ(named<QLineEdit>("Height")->text(), "480");
    EXPECT_FALSE(named<QPushButton>("Reset editor")->isVisible());
    EXPECT_EQ(preview->currentWidget()->accessibleName(), "Source preview");
}

// Restoring the window showed the page again, and every show loaded the
// capture afresh: what was imported since and the ratio chosen went. A capture
// is loaded once, when the page first shows; a new one handed in is loaded at once.
TEST_F(MediaResizerPageTest, AShowAgainKeepsWhatWasLoadedSinceTheCapture) {
    page.resize(1280, 810);
    page.show();
    ASSERT_EQ(page.model().allPaths(), QStringList{capture});
    QImage(32, 24, QImage::Format_RGB32).save(dir.filePath("photo.png"));
    picker.answer = {dir.filePath("photo.png")};
    page.model().importImages();
    ASSERT_TRUE(test::waitFor([&] { return !page.model().importing(); }));
    named<QPushButton>("Aspect 1:1")->click();
    const QStringList loaded = page.model().allPaths();
    ASSERT_EQ(loaded.size(), 2);
    const QString message = page.model().message();

    // The window hidden and shown, minimised and restored.
    const std::function<void()> hideAndShow[] = {[&] { page.hide(); page.show(); },
                                                 [&] { page.showMinimized(); page.showNormal(); }};
    for (const auto& again : hideAndShow) {
        again();
        QCoreApplication::processEvents();
        EXPECT_EQ(page.model().allPaths(), loaded);
        EXPECT_EQ(page.model().ratio(), "1:1");
        EXPECT_EQ(page.model().message(), message);
    }
    page.setInitialPath(capture);   // the same capture again
    EXPECT_EQ(page.model().allPaths(), loaded);

    QImage(50, 40, QImage::Format_RGB32).save(dir.filePath("crop2.png"));
    page.setInitialPath(dir.filePath("crop2.png"));
    EXPECT_EQ(page.model().allPaths(), QStringList{dir.filePath("crop2.png")});
    EXPECT_EQ(page.model().message(), "Screen capture ready. Resize it or save it as a shortcut.");
}

TEST_F(MediaResizerPageTest, CapsTheCodeAtTwentyCharactersAndTitlesTheButtonByMode) {
    page.show();
    auto* code = named<QLineEdit>("Shortcut code");
    code->setText(QString("ab") + QString::fromUtf8("é😀") + QString(21, 'x'));
    EXPECT_EQ(code->text(), QString("ab") + QString::fromUtf8("é😀") + QString(16, 'x'));
    EXPECT_EQ(page.model().outputShortcut, code->text());
    code->setText(QString(20, 'y'));
    EXPECT_EQ(code->text(), QString(20, 'y'));

    auto* mode = named<QComboBox>("Save as");
    EXPECT_EQ(shownText(resizeButton()->text()), "Resize & save shortcut");
    mode->setCurrentIndex(1);
    EXPECT_EQ(shownText(resizeButton()->text()), "Resize & replace source");
    mode->setCurrentIndex(2);
    EXPECT_EQ(shownText(resizeButton()->text()), "Resize & save file");
}

// A long name ran past the list's edge with no sign of the cut; it is cut in
// the middle with "…", keeping its extension in view.
TEST_F(MediaResizerPageTest, ALongFileNameIsCutInTheMiddleWithinTheList) {
    const QString photo = dir.filePath("IMG_20240611_holiday-at-the-seaside-with-the-whole-family_final.png");
    QImage(320, 200, QImage::Format_RGB32).save(photo);
    page.resize(920, 660);
    page.show();
    page.model().loadLocalCapture(photo);
    auto* list = named<QListWidget>("Images");
    ASSERT_TRUE(list);
    test::PaintedRows rows(list);
    QListWidgetItem* row = nullptr;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == photo) row = list->item(i);
    ASSERT_TRUE(row);
    list->doItemsLayout();
    list->viewport()->grab();
    const test::PaintedRows::Painted painted = rows.painted(list->indexFromItem(row));
    ASSERT_TRUE(painted.rect.isValid()) << "the row was not drawn";
    EXPECT_LE(painted.rect.right(), list->viewport()->width());
    EXPECT_LT(painted.rect.width(), list->fontMetrics().horizontalAdvance(row->text()));
    EXPECT_EQ(painted.elide, Qt::ElideMiddle);
    EXPECT_FALSE(list->wordWrap());
}

TEST_F(MediaResizerPageTest, StartsEmptyWithoutACapture) {
    MediaResizerPage empty{{}, dir.filePath("Attachments"), {}, picker};
    empty.show();
    bool noImages = false;
    for (QLabel* label : empty.findChildren<QLabel*>())
        noImages |= label->text() == "Count: 0";
    EXPECT_TRUE(noImages);
    for (QPushButton* b : empty.findChildren<QPushButton*>())
        if (shownText(b->text()) == "Resize & save shortcut")
            EXPECT_FALSE(b->isEnabled());
}

// The list shows an imported image under the name the user picked.
TEST_F(MediaResizerPageTest, AnImportReadsAsThePickedName) {
    QImage(32, 24, QImage::Format_RGB32).save(dir.filePath("photo.png"));
    picker.answer = {dir.filePath("photo.png")};
    page.model().importImages();
    auto* list = named<QListWidget>("Images");
    ASSERT_TRUE(list);
    QListWidgetItem* row = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString().contains("resizer-")) row = list->item(i);
        return row != nullptr;
    }));
    EXPECT_EQ(row->text(), "photo.png");
}

// "Add images from a shortcut" opened an empty menu, which showed nothing,
// when no shortcut held an image: it says so; with one, it lists that one.
TEST_F(MediaResizerPageTest, TheShortcutMenuSaysWhenNoShortcutHoldsImages) {
    const QString photo = dir.filePath("photo.png");
    QImage(32, 24, QImage::Format_RGB32).save(photo);
    struct Case { QList<Clip> clips; QStringList entries; bool enabled; };
    const Case cases[] = {
        {{}, {"No shortcut holds images yet. Attach an image to a shortcut, or import files."}, false},
        {{Clip{.key = "/note", .name = "Note", .text = "words"}},
         {"No shortcut holds images yet. Attach an image to a shortcut, or import files."}, false},
        {{Clip{.key = "/photo", .name = "Photo", .files = {photo}}}, {"\\photo · Photo"}, true},
    };
    for (const Case& c : cases) {
        MediaResizerPage shown{c.clips, dir.filePath("Attachments"), {}, picker};
        QToolButton* add = nullptr;
        for (QToolButton* b : shown.findChildren<QToolButton*>())
            if (b->accessibleName() == "Add images from a shortcut") add = b;
        ASSERT_TRUE(add && add->menu());
        emit add->menu()->aboutToShow();
        QStringList entries;
        for (QAction* action : add->menu()->actions()) {
            entries << shownText(action->text());
            EXPECT_EQ(action->isEnabled(), c.enabled) << action->text().toStdString();
        }
        EXPECT_EQ(entries, c.entries);
    }
}

}  // namespace nubo
