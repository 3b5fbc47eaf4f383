#include "app/pages/MediaCard.h"
#include "apps/media/MediaHover.h"
#include "apps/media/MediaPreview.h"
#include "support/HeldRead.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/TestTime.h"
#include "support/TestVideoClip.h"
#include "trigger/Delays.h"
#include "ui/BackgroundMediaPlayer.h"
#include "ui/PlaybackControls.h"
#include "ui/VideoFrameView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace nubo;

namespace {

// The files of the shared libraries this program has mapped.
QStringList mappedLibraries() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    QStringList libraries;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf('/');
        if (path >= 0 && line.contains(".so")) libraries << QString::fromUtf8(line.mid(path));
    }
    libraries.removeDuplicates();
    return libraries;
}

// Runs none of the hover's waits: the video never starts playing and the preview never hides.
struct HeldDelays : Delays {
    void after(int, const QObject*, std::function<void()>) override {}
};

// A window whose page scrolls, a bar along its foot, and one file's tile on the page.
struct ScrollingPage {
    QWidget window;
    QScrollArea* scroll = new QScrollArea(&window);
    QWidget* content = new QWidget;
    MediaPreview* tile = new MediaPreview(QStringLiteral("/gone/notes.pdf"), content);

    ScrollingPage() {
        window.resize(700, 500);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        content->setFixedSize(600, 1500);
        tile->setGeometry(40, 150, 120, 90);
        scroll->setWidget(content);
        column->addWidget(scroll, 1);
        auto* foot = new QWidget(&window);
        foot->setFixedHeight(60);
        column->addWidget(foot);
        window.show();
    }
    // The page's visible area in the window.
    QRect view() const { return QRect(scroll->viewport()->mapTo(&window, QPoint(0, 0)), scroll->viewport()->size()); }
    QPoint tileInWindow() const { return tile->mapTo(&window, QPoint(0, 0)); }
    // The pointer's wheel, one notch down, over `point` of the preview.
    void wheelDown(QPoint point) const {
        MediaPreviewPopup* popup = tile->popup();
        QWheelEvent wheel(point, popup->mapToGlobal(QPointF(point)), {}, QPoint(0, -QWheelEvent::DefaultDeltasPerStep),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(popup, &wheel);
    }
};

// A page of two media cards, `width` wide, with a bar below it.
struct MediaCardsPage {
    QWidget window;
    QScrollArea* scroll = new QScrollArea(&window);
    MediaCard* last = nullptr;

    MediaCardsPage(int width, bool selecting) {
        window.resize(width, 520);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget;
        auto* cards = new QVBoxLayout(content);
        for (const QString key : {"/one", "/two"}) {
            last = new MediaCard(Clip{.key = key, .name = key.mid(1), .files = {"/gone/a.png", "/gone/b.png"}},
                                 selecting, false);
            cards->addWidget(last);
        }
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        column->addWidget(scroll, 1);
        auto* foot = new QWidget(&window);
        foot->setFixedHeight(60);
        column->addWidget(foot);
        window.show();
    }
    QRect inWindow(const QWidget* widget) const { return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()); }
};

}  // namespace

TEST(MediaPreview, TheEnlargedPreviewFloatsBesideTheTileAndGoesAfterTheLeave) {
    QTemporaryDir temp;
    const QString clip = temp.filePath("take.mov");
    ASSERT_TRUE(test::makeTestClip(clip));
    QWidget window;
    window.resize(600, 400);
    MediaThumb thumb(clip, &window);
    thumb.move(100, 60);
    window.show();
    EXPECT_EQ(thumb.size(), QSize(44, 44));
    EXPECT_FALSE(thumb.player());   // nothing made while merely drawn

    thumb.hover().updateHover(true);
    MediaPreviewPopup* popup = thumb.popup();
    ASSERT_TRUE(popup && popup->isVisible());
    EXPECT_EQ(popup->parentWidget(), &window);   // drawn in the window, over its page
    EXPECT_EQ(popup->pos(), QPoint(100, 60) + QPoint(48, -18));
    EXPECT_EQ(popup->size(), QSize(370, 270));
    EXPECT_EQ(popup->caption(), "take.mov");
    ASSERT_TRUE(thumb.player());
    // The preview shows at once; the video is opened away from the window's
    // thread, where the session's first player once held it for seconds.
    EXPECT_TRUE(thumb.findChildren<QMediaPlayer*>().isEmpty());
    ASSERT_TRUE(nubo::test::waitFor([&] { return thumb.player()->playbackState() == QMediaPlayer::PlayingState; }, 3000));

    thumb.hover().updateHover(false);
    ASSERT_TRUE(nubo::test::waitFor([&] { return !popup->isVisible(); }, 2000));
    EXPECT_TRUE(nubo::test::waitFor([&] { return thumb.player()->playbackState() != QMediaPlayer::PlayingState; }, 2000));
}

TEST(MediaPreview, EachHoverPlaysTheVideoFromItsStartUnderItsOwnControls) {
    QTemporaryDir temp;
    const QString clip = temp.filePath("take.mp4");
    ASSERT_TRUE(test::makeTestClip(clip, 6.0));
    QWidget window;
    window.resize(600, 400);
    MediaThumb thumb(clip, &window);
    thumb.move(100, 60);   // its preview clear of the pointer
    QLineEdit typing(&window);   // the page's keyboard stays here through the preview's use
    window.show();
    typing.setFocus();
    const auto playing = [&] { return thumb.player()->playbackState() == QMediaPlayer::PlayingState; };

    thumb.hover().updateHover(true);
    ASSERT_TRUE(thumb.player());
    PlaybackControls* controls = thumb.popup()->controls();
    ASSERT_TRUE(controls && controls->isVisibleTo(thumb.popup()));
    EXPECT_EQ(controls->player(), thumb.player());
    EXPECT_TRUE(thumb.popup()->videoView()->isVisibleTo(thumb.popup()));
    ASSERT_TRUE(nubo::test::waitFor(playing, 3000));
    ASSERT_TRUE(nubo::test::waitFor([&] { return thumb.player()->position() >= 600; }, 5000));
    EXPECT_EQ(controls->playButton()->accessibleName(), "Pause");
    EXPECT_GT(controls->positionSlider()->maximum(), 5000);
    EXPECT_TRUE(nubo::test::waitFor([&] { return controls->positionSlider()->value() > 0; }, 2000));

    // The button pauses and plays on; the bar seeks.
    controls->playButton()->click();
    ASSERT_TRUE(nubo::test::waitFor([&] { return !playing(); }, 2000));
    EXPECT_EQ(controls->playButton()->accessibleName(), "Play");
    controls->playButton()->click();
    ASSERT_TRUE(nubo::test::waitFor(playing, 2000));
    QSlider* bar = controls->positionSlider();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
    ASSERT_TRUE(nubo::test::waitFor([&] { return thumb.player()->position() >= 4000; }, 3000));
    QTest::mouseClick(controls->playButton(), Qt::LeftButton);
    EXPECT_EQ(window.focusWidget(), &typing);
    ASSERT_TRUE(nubo::test::waitFor([&] { return !playing(); }, 2000));

    // Hidden and hovered again, the same player starts over instead of showing a still frame.
    thumb.hover().updateHover(false);
    ASSERT_TRUE(nubo::test::waitFor([&] { return !thumb.popup()->isVisible() && !playing(); }, 2000));
    BackgroundMediaPlayer* player = thumb.player();
    thumb.hover().updateHover(true);
    EXPECT_EQ(thumb.player(), player);
    ASSERT_TRUE(nubo::test::waitFor([&] { return playing() && thumb.player()->position() < 3000; }, 3000));
}

// Beside a tile at the page's foot the preview keeps out of what lies below
// the page; where the page is smaller than it, it stays inside the window.
TEST(MediaPreview, TheEnlargedPreviewStaysWholeInsideThePagesVisibleArea) {
    ScrollingPage page;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
    const QRect view = page.view();
    page.tile->move(view.width() - 100, view.height() - 60);
    ASSERT_FALSE(view.contains(QRect(page.tileInWindow() + MediaPreview::previewOffset, MediaPreviewPopup::contentSize)));

    page.tile->hover().updateHover(true);
    MediaPreviewPopup* popup = page.tile->popup();
    ASSERT_TRUE(popup && popup->isVisible());
    EXPECT_EQ(popup->geometry().bottomRight(), view.bottomRight());

    page.tile->hover().disappear();
    page.window.resize(MediaPreviewPopup::contentSize.width() + 20, 330);   // a page lower than the preview
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_LT(page.view().height(), MediaPreviewPopup::contentSize.height());
    page.tile->move(30, 30);
    page.tile->hover().updateHover(true);
    EXPECT_TRUE(page.window.rect().contains(popup->geometry())) << popup->y() << " of " << page.window.height();
    EXPECT_EQ(popup->y(), page.view().top());
}

// A tile at the page's foot, where its preview must rise to stay whole: on a
// narrow page that put the preview over its card's "Edit shortcut", which then
// took no clicks. The preview keeps clear of its card's buttons (the selection
// mark too), beside its tile, smaller only where it must.
TEST(MediaPreview, TheEnlargedPreviewNeverCoversItsCardsButtons) {
    struct Case {
        int width;
        bool selecting;
        int shown;   // of the hovered tile, at the page's foot; 0: the page scrolled to its end, its last tile hovered
    };
    for (const Case c : {Case{480, false, 0}, Case{480, true, 0}, Case{1000, false, 0}, Case{400, true, 40}}) {
        SCOPED_TRACE(testing::Message() << c.width << (c.selecting ? " selecting, " : ", ") << c.shown << " shown");
        MediaCardsPage page(c.width, c.selecting);
        QPushButton* edit = page.last->findChild<QPushButton*>();
        ASSERT_TRUE(edit && edit->text() == "Edit shortcut");
        bool edited = false;
        QObject::connect(page.last, &MediaCard::editRequested, [&] { edited = true; });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QScrollBar* bar = page.scroll->verticalScrollBar();
        MediaPreview* tile = page.last->findChildren<MediaPreview*>().value(c.shown ? 0 : 1);
        bar->setValue(c.shown ? bar->value() + tile->mapTo(page.scroll->viewport(), QPoint(0, 0)).y() -
                                    page.scroll->viewport()->height() + c.shown
                              : bar->maximum());
        const QRect view = page.inWindow(page.scroll->viewport());
        ASSERT_TRUE(view.intersects(page.inWindow(tile)));

        tile->hover().updateHover(true);
        MediaPreviewPopup* popup = tile->popup();
        ASSERT_TRUE(popup && popup->isVisible());
        EXPECT_TRUE(view.contains(popup->geometry()));
        EXPECT_TRUE(popup->geometry().intersects(page.inWindow(tile)));
        // Where it has no room clear of them, the buttons show through it.
        EXPECT_EQ(popup->mask().isEmpty(), c.shown == 0);
        const QRegion drawn =
            popup->mask().isEmpty() ? QRegion(popup->geometry()) : popup->mask().translated(popup->pos());
        for (QAbstractButton* button : page.last->findChildren<QAbstractButton*>())
            EXPECT_FALSE(drawn.intersects(page.inWindow(button))) << button->accessibleName().toStdString();
        if (c.width >= 1000) {
            EXPECT_EQ(popup->size(), MediaPreviewPopup::contentSize);
        }

        QTest::mouseClick(page.window.windowHandle(), Qt::LeftButton, {}, page.inWindow(edit).center());
        EXPECT_TRUE(edited);
    }
}

// The wheel over the preview scrolls the page beneath; the preview moves with
// its tile, goes once the tile is out of view, and goes after the leave's
// wait when the page has moved it out from under a resting pointer.
TEST(MediaPreview, TheWheelOverTheEnlargedPreviewScrollsThePageItFollows) {
    ScrollingPage page;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
    QScrollBar* bar = page.scroll->verticalScrollBar();
    const QPoint tileCentre = page.tile->mapToGlobal(page.tile->rect().center());
    QCursor::setPos(tileCentre);
    ASSERT_TRUE(nubo::test::waitFor([&] { return page.tile->popup() && page.tile->popup()->isVisible(); }, 2000));
    MediaPreviewPopup* popup = page.tile->popup();
    const QPoint beside = popup->pos() - page.tileInWindow();
    ASSERT_TRUE(popup->geometry().contains(page.window.mapFromGlobal(tileCentre)));

    int notches = 0;
    while (popup->isVisible() && notches < 20) {
        const int scrolled = bar->value();
        page.wheelDown(popup->mapFromGlobal(tileCentre));
        ++notches;
        ASSERT_GT(bar->value(), scrolled) << "notch " << notches;
        if (popup->isVisible() && page.tileInWindow().y() + beside.y() >= page.view().top()) {
            EXPECT_EQ(popup->pos() - page.tileInWindow(), beside) << "notch " << notches;
        }
        EXPECT_TRUE(popup->isVisible() || page.tile->mapTo(page.scroll->viewport(), QPoint(0, page.tile->height())).y() <= 0)
            << "notch " << notches;
    }
    EXPECT_FALSE(popup->isVisible());
    EXPECT_GT(notches, 1);

    // Back at the top, the pointer on the preview's lowest band: a notch takes the
    // preview from under it, which then hides as after a leave.
    bar->setValue(0);
    const QPoint lowBand = page.tile->mapToGlobal(page.tile->rect().center() + QPoint(0, 200));
    QCursor::setPos(page.window.mapToGlobal(QPoint(5, page.window.height() - 5)));
    QCursor::setPos(tileCentre);
    ASSERT_TRUE(nubo::test::waitFor([&] { return popup->isVisible(); }, 2000));
    QCursor::setPos(lowBand);
    ASSERT_TRUE(nubo::test::waitFor([&] { return page.tile->hover().pointerInside(); }, 2000));
    ASSERT_TRUE(popup->geometry().contains(page.window.mapFromGlobal(lowBand)));
    page.wheelDown(popup->mapFromGlobal(lowBand));
    EXPECT_GT(bar->value(), 0);
    EXPECT_FALSE(popup->geometry().contains(page.window.mapFromGlobal(lowBand)));
    EXPECT_TRUE(nubo::test::waitFor([&] { return !popup->isVisible(); }, 2000));
}

TEST(MediaPreview, APictureThatCannotBeReadIsDrawnAsAFile) {
    QTemporaryDir temp;
    const QString good = temp.filePath("good.png");
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(good));
    const QString corrupt = temp.filePath("broken.PNG");
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    MediaThumb goodThumb(good);
    MediaThumb corruptThumb(corrupt);
    MediaThumb missingThumb(temp.filePath("gone.png"));
    for (MediaThumb* thumb : {&goodThumb, &corruptThumb, &missingThumb}) {
        EXPECT_EQ(thumb->kind(), MediaKind::Image);
        thumb->picture();   // starts the decoding
    }
    ASSERT_TRUE(nubo::test::waitFor([&] { return !goodThumb.picture().isNull(); }, 3000));
    for (MediaThumb* thumb : {&corruptThumb, &missingThumb}) {
        thumb->grab();   // drawn while still being read, a tile says so until its read ends
        EXPECT_TRUE(nubo::test::waitFor([&] { return thumb->accessibleDescription().isEmpty(); }));
    }
    EXPECT_TRUE(corruptThumb.picture().isNull());
    EXPECT_TRUE(missingThumb.picture().isNull());
    // The tile of the corrupt file is tinted orange, the good one shows red.
    const QImage drawn = corruptThumb.grab().toImage();
    const QColor middle = drawn.pixelColor(4, drawn.height() - 4);
    EXPECT_GT(middle.red(), middle.blue()) << middle.name().toStdString();
    const QImage picture = goodThumb.grab().toImage();
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::red));
}

// A shortcut sheet's tile of a picture still being read, seconds under load,
// was drawn as a file, as one that is no picture: it says it is being read
// (drawn so, and to a screen reader), then shows the picture; only a file the
// reader refuses is drawn as a file.
TEST(MediaPreview, APictureBeingReadSaysSoUntilItShowsAndOnlyARefusedOneIsDrawnAsAFile) {
    QTemporaryDir temp;
    test::writeFile(temp.filePath("held.png"), test::pngOf({64, 32}, Qt::red));
    test::HeldRead held(temp.filePath("held.png"));   // as a read under load waits
    const QString refused = temp.filePath("notes.png");
    test::writeFile(refused, "not a picture");

    QWidget sheet;
    auto* row = new QHBoxLayout(&sheet);
    auto* reading = new MediaPreview(temp.filePath("held.png"), &sheet);
    auto* notPicture = new MediaPreview(refused, &sheet);
    for (MediaPreview* tile : {reading, notPicture}) {
        tile->setFixedSize(150, 105);   // the sheet's strip
        row->addWidget(tile);
    }
    sheet.show();
    const auto described = [](MediaPreview* tile) {
        return QAccessible::queryAccessibleInterface(tile)->text(QAccessible::Description);
    };
    // Both are drawn at once, which starts their reads.
    EXPECT_TRUE(nubo::test::waitFor([&] { return described(reading) == QString::fromUtf8("Reading picture…"); }))
        << described(reading).toStdString();
    ASSERT_TRUE(nubo::test::waitFor([&] { return described(notPicture).isEmpty(); }));   // refused by now
    EXPECT_NE(reading->grab().toImage(), notPicture->grab().toImage()) << "a picture being read is drawn as a file";

    ASSERT_TRUE(held.waitForReader());
    held.release();
    ASSERT_TRUE(nubo::test::waitFor([&] { return !reading->picture().isNull(); }));
    EXPECT_EQ(described(reading), "");
    const QImage shown = reading->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
}

// The media backend loads on a worker thread as soon as a video's tile
// appears, and opens that video there up to its first frame, so that the
// session's first hover has nothing left to load and shows the picture as soon
// as a later hover would; a session that shows no video never loads it (it
// brings the GL libraries with it).
TEST(MediaPreview, AVideosTileLoadsWhatItsFirstHoverNeedsBeforeTheHover) {
    const auto backendLoaded = [] {
        return mappedLibraries().join(QLatin1Char('\n')).contains(QStringLiteral("/plugins/multimedia/"));
    };
    if (backendLoaded()) GTEST_SKIP() << "an earlier case of this program loaded the media backend";
    QTemporaryDir temp;
    const QString clip = temp.filePath("take.mp4");
    ASSERT_TRUE(test::makeTestClip(clip));
    HeldDelays held;   // the video is not played: the preview shows its first frame paused
    QWidget window;
    window.resize(300, 200);
    MediaPreview tile(clip, held, &window);
    tile.setGeometry(100, 60, MediaThumb::side, MediaThumb::side);
    window.show();
    EXPECT_FALSE(tile.player());
    ASSERT_TRUE(nubo::test::waitFor(backendLoaded));
    ASSERT_TRUE(nubo::test::waitFor([] { return BackgroundMediaPlayer::warmUpBackend({}).isFinished(); }));

    const QStringList before = mappedLibraries();
    tile.hover().updateHover(true);
    ASSERT_TRUE(tile.popup());
    ASSERT_TRUE(nubo::test::waitFor([&] { return tile.popup()->videoView()->hasFrame(); }));
    QStringList loadedByHover;
    for (const QString& library : mappedLibraries())
        if (!before.contains(library)) loadedByHover << library;
    EXPECT_TRUE(loadedByHover.isEmpty()) << loadedByHover.join(", ").toStdString();
}
