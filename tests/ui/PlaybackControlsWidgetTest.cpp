#include "support/TestTime.h"
#include "support/TestVideoClip.h"
#include "ui/BackgroundMediaPlayer.h"
#include "ui/PlaybackControls.h"

#include <QMediaPlayer>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// Clicks the bar three quarters along once it is on and says where the
// player went. The bar comes on once the player can seek: a click on it
// before then was dropped by the player under load.
template <class Player>
qint64 positionAfterAClickOnTheBar(PlaybackControls& controls, Player& player) {
    QSlider* bar = controls.positionSlider();
    if (!test::waitFor([&] { return bar->isEnabled(); }, 15000)) return -1;
    EXPECT_TRUE(player.isSeekable());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
    test::waitFor([&] { return player.position() > 4500 && player.position() < 7500; }, 5000);
    return player.position();
}

}  // namespace

// A click on the bar takes the player to the clicked place, whichever kind of
// player the controls are bound to; a page step towards it, with the player
// left where it was, was what a click did.
TEST(PlaybackControls, AClickOnTheBarSeeksThePlayerThere) {
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(test::makeTestClip(clip, 8.0));
    const QUrl source = QUrl::fromLocalFile(clip);

    PlaybackControls onMainThread;
    onMainThread.resize(400, 32);
    onMainThread.show();
    QMediaPlayer player;
    player.setSource(source);
    player.pause();
    onMainThread.setPlayer(&player);
    const qint64 reached = positionAfterAClickOnTheBar(onMainThread, player);
    EXPECT_GT(reached, 4500);
    EXPECT_LT(reached, 7500);

    PlaybackControls onItsOwnThread;
    onItsOwnThread.resize(400, 32);
    onItsOwnThread.show();
    BackgroundMediaPlayer background(nullptr, nullptr, BackgroundMediaPlayer::Sound::Silent);
    onItsOwnThread.setPlayer(&background);
    background.load(source);
    const qint64 reachedThere = positionAfterAClickOnTheBar(onItsOwnThread, background);
    EXPECT_GT(reachedThere, 4500);
    EXPECT_LT(reachedThere, 7500);

    // The button still plays and pauses the player it is bound to.
    onItsOwnThread.playButton()->click();
    EXPECT_TRUE(test::waitFor([&] { return background.playbackState() == QMediaPlayer::PlayingState; }, 5000));
    EXPECT_EQ(onItsOwnThread.playButton()->accessibleName(), QStringLiteral("Pause"));
    onItsOwnThread.playButton()->click();
    EXPECT_TRUE(test::waitFor([&] { return background.playbackState() == QMediaPlayer::PausedState; }, 5000));
}

namespace {

// Plays the clip to its end, clicks the bar a quarter along and says whether
// a frame from about there was shown (its start time, in microseconds).
template <class Player>
bool showsTheClickedFrameAfterTheEnd(PlaybackControls& controls, Player& player, QVideoSink& sink) {
    qint64 shownUs = -1;
    QObject watching;   // ends the watch with this function
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &watching,
                     [&](const QVideoFrame& frame) { shownUs = frame.startTime(); });
    QSlider* bar = controls.positionSlider();
    if (!test::waitFor([&] { return player.duration() > 0 && bar->isEnabled(); }, 15000)) return false;
    controls.playButton()->click();
    if (!test::waitFor([&] { return player.playbackState() == QMediaPlayer::PlayingState; }, 5000)) return false;
    if (!test::waitFor([&] { return player.playbackState() == QMediaPlayer::StoppedState; }, 15000)) return false;
    if (!test::waitFor([&] { return shownUs > 1'500'000; }, 5000)) return false;   // the last frame
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 4, bar->height() / 2));
    return test::waitFor([&] { return shownUs > 250'000 && shownUs < 1'200'000; }, 5000);
}

}  // namespace

// After a clip has ended, a click on the bar used to move the bar while the
// picture stayed on the last frame until Play.
TEST(PlaybackControls, ASeekAfterTheEndShowsTheFrameThere) {
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(test::makeTestClip(clip, 2.0));
    const QUrl source = QUrl::fromLocalFile(clip);

    PlaybackControls onMainThread;
    onMainThread.resize(400, 32);
    onMainThread.show();
    QVideoSink sink;
    QMediaPlayer player;
    player.setVideoSink(&sink);
    player.setSource(source);
    player.pause();
    onMainThread.setPlayer(&player);
    EXPECT_TRUE(showsTheClickedFrameAfterTheEnd(onMainThread, player, sink));

    PlaybackControls onItsOwnThread;
    onItsOwnThread.resize(400, 32);
    onItsOwnThread.show();
    QVideoSink backgroundSink;
    BackgroundMediaPlayer background(&backgroundSink, nullptr, BackgroundMediaPlayer::Sound::Silent);
    onItsOwnThread.setPlayer(&background);
    background.load(source);
    EXPECT_TRUE(showsTheClickedFrameAfterTheEnd(onItsOwnThread, background, backgroundSink));
}
