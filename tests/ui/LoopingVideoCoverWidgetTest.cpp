#include "support/TestTime.h"
#include "support/TestVideoClip.h"
#include "ui/LoopingVideoCover.h"
#include "ui/MediaFramework.h"
#include "ui/support/HeldMediaStart.h"

#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

TEST(LoopingVideoCover, PlaysMutedAndLoopedOnlyWhileShown) {
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("cover.MOV"));
    ASSERT_TRUE(test::makeTestClip(clip));

    QWidget window;
    window.resize(320, 180);
    auto* cover = new LoopingVideoCover(QUrl::fromLocalFile(clip), VideoFrameView::Scaling::Fill, &window);
    cover->resize(320, 180);
    EXPECT_EQ(cover->player(), nullptr);   // nothing plays before it is shown

    window.show();
    ASSERT_NE(cover->player(), nullptr);
    EXPECT_EQ(cover->player()->loops(), int(QMediaPlayer::Infinite));
    EXPECT_EQ(cover->player()->audioOutput(), nullptr);
    // A one-second clip at 25 frames a second: more frames than that means it started over.
    QSignalSpy frames(cover, &VideoFrameView::frameArrived);
    EXPECT_TRUE(nubo::test::waitFor([&] { return frames.count() > 40; }, 15000)) << frames.count();
    EXPECT_EQ(cover->player()->playbackState(), QMediaPlayer::PlayingState);
    // The frame is painted into the plain widget, clipped to it.
    const QImage shown = cover->grab().toImage();
    EXPECT_NE(shown.pixelColor(160, 90), cover->palette().window().color());

    cover->hide();
    EXPECT_EQ(cover->player(), nullptr);
    EXPECT_FALSE(cover->hasFrame());
    cover->show();
    ASSERT_NE(cover->player(), nullptr);
    EXPECT_EQ(cover->player()->playbackState(), QMediaPlayer::PlayingState);
}

TEST(LoopingVideoCover, AMissingFileOrAnotherUrlReplacesThePlayer) {
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("a.mp4"));
    ASSERT_TRUE(test::makeTestClip(clip));

    LoopingVideoCover cover(QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.mp4"))));
    cover.resize(160, 90);
    cover.show();
    EXPECT_EQ(cover.player(), nullptr);

    cover.setUrl(QUrl::fromLocalFile(clip));
    ASSERT_NE(cover.player(), nullptr);
    const QMediaPlayer* first = cover.player();
    EXPECT_EQ(first->source(), QUrl::fromLocalFile(clip));
    cover.setUrl(QUrl::fromLocalFile(clip));   // the same URL keeps its player
    EXPECT_EQ(cover.player(), first);
}

// Shown while a new home's media framework still scans its plugins, a cover
// says it is loading and plays once the start has ended; one hidden meanwhile
// stays still.
TEST(LoopingVideoCover, PlaysOnceTheMediaFrameworkHasStartedIfStillShown) {
    test::HeldMediaStart start;
    ASSERT_TRUE(start.held());
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("cover.mp4"));
    ASSERT_TRUE(test::makeTestClip(clip));
    MediaFramework::startInBackground();   // as the program does at its start

    LoopingVideoCover shown(QUrl::fromLocalFile(clip));
    LoopingVideoCover hidden(QUrl::fromLocalFile(clip));
    for (LoopingVideoCover* cover : {&shown, &hidden}) {
        cover->resize(160, 90);
        cover->show();
    }
    hidden.hide();
    ASSERT_FALSE(start.gaveUp()) << "the window's thread waited for the media framework";
    EXPECT_EQ(shown.player(), nullptr);
    EXPECT_EQ(shown.videoSink(), nullptr);

    start.letGo();
    QSignalSpy frames(&shown, &VideoFrameView::frameArrived);
    ASSERT_TRUE(nubo::test::waitFor([&] { return frames.count() > 0; }, 30000));
    ASSERT_NE(shown.player(), nullptr);
    EXPECT_EQ(shown.player()->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_EQ(hidden.player(), nullptr);
}
