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

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// Clicks the bar three quarters along and says where the player went.
template <class Player>
qint64 positionAfterAClickOnTheBar(PlaybackControls& controls, Player& player) {
    QSlider* bar = controls.positionSlider();
    if (!test::waitFor([&] { return player.duration() > 0 && bar->isEnabled(); }, 15000)) return -1;
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
    test::waitFor([&] { return player.position() > 3000; }, 5000);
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
