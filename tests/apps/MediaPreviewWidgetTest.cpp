#include "apps/media/MediaHover.h"
#include "apps/media/MediaPreview.h"
#include "support/TestTime.h"
#include "support/TestVideoClip.h"
#include "trigger/Delays.h"
#include "ui/BackgroundMediaPlayer.h"
#include "ui/PlaybackControls.h"
#include "ui/VideoFrameView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMediaPlayer>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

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

}  // namespace

TEST(MediaPreview, TheEnlargedPreviewFloatsBesideTheTileAndGoesAfterTheLeave) {
    QTemporaryDir temp;
    const QString clip = temp.filePath("take.mov");
    ASSERT_TRUE(test::makeTestClip(clip));
    QWidget window;
    window.resize(300, 200);
    MediaThumb thumb(clip, &window);
    thumb.move(100, 60);
    window.show();
    EXPECT_EQ(thumb.size(), QSize(44, 44));
    EXPECT_FALSE(thumb.player());   // nothing made while merely drawn

    thumb.hover().updateHover(true);
    MediaPreviewPopup* popup = thumb.popup();
    ASSERT_TRUE(popup && popup->isVisible());
    EXPECT_EQ(popup->pos(), thumb.mapToGlobal(QPoint(0, 0)) + QPoint(48, -18));
    EXPECT_EQ(popup->size(), QSize(370, 270));
    EXPECT_EQ(popup->caption(), "take.mov");
    EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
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
    window.resize(300, 200);
    MediaThumb thumb(clip, &window);
    thumb.move(100, 60);   // its preview clear of the pointer
    window.show();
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

    // Hidden and hovered again, the same player starts over instead of showing a still frame.
    thumb.hover().updateHover(false);
    ASSERT_TRUE(nubo::test::waitFor([&] { return !thumb.popup()->isVisible() && !playing(); }, 2000));
    BackgroundMediaPlayer* player = thumb.player();
    thumb.hover().updateHover(true);
    EXPECT_EQ(thumb.player(), player);
    ASSERT_TRUE(nubo::test::waitFor([&] { return playing() && thumb.player()->position() < 3000; }, 3000));
}

TEST(MediaPreview, TheEnlargedPreviewStaysOnTheScreenBesideATileAtItsEdge) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(available);
    MediaThumb corner(QStringLiteral("/gone/corner.pdf"), &window);
    corner.move(available.width() - MediaThumb::side, available.height() - MediaThumb::side);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint besideCorner = corner.mapToGlobal(MediaPreview::previewOffset);
    ASSERT_FALSE(available.contains(QRect(besideCorner, MediaPreviewPopup::contentSize)));

    corner.hover().updateHover(true);
    ASSERT_TRUE(corner.popup() && corner.popup()->isVisible());
    EXPECT_TRUE(available.contains(corner.popup()->geometry())) << corner.popup()->x() << "," << corner.popup()->y();
    EXPECT_EQ(corner.popup()->geometry().bottomRight(), available.bottomRight());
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
    QTest::qWait(100);
    EXPECT_TRUE(corruptThumb.picture().isNull());
    EXPECT_TRUE(missingThumb.picture().isNull());
    // The tile of the corrupt file is tinted orange, the good one shows red.
    const QImage drawn = corruptThumb.grab().toImage();
    const QColor middle = drawn.pixelColor(4, drawn.height() - 4);
    EXPECT_GT(middle.red(), middle.blue()) << middle.name().toStdString();
    const QImage picture = goodThumb.grab().toImage();
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::red));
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
