#include "support/TestTime.h"
#include "support/TestVideoClip.h"
#include "ui/LoopingVideoCover.h"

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
