#include "platform/support/WatchedFifo.h"
#include "support/TestTime.h"
#include "support/TestVideoClip.h"
#include "ui/BackgroundMediaPlayer.h"

#include <QTemporaryDir>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <memory>

using namespace nubo;

// The player runs on a thread of its own; its frames reach the caller's sink
// on the caller's thread, each source in turn, and a player taken down while
// a source is still opening goes quietly.
TEST(BackgroundMediaPlayer, EachSourcesFramesReachTheSinkOnTheCallersThread) {
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("small.mp4"));
    const QString wide = folder.filePath(QStringLiteral("wide.mp4"));
    ASSERT_TRUE(test::makeTestClip(small));
    ASSERT_TRUE(test::ffmpegWrote({"-f", "lavfi", "-i", "testsrc=size=320x90:rate=25:duration=1", "-pix_fmt", "yuv420p"},
                                  wide));

    QVideoSink sink;
    QSize lastSize;
    bool onThisThread = true;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame& frame) {
        onThisThread = onThisThread && QThread::currentThread() == sink.thread();
        if (frame.isValid()) lastSize = frame.size();
    });
    auto player = std::make_unique<BackgroundMediaPlayer>(&sink);
    player->load(QUrl::fromLocalFile(small));
    ASSERT_TRUE(test::waitFor([&] { return lastSize == QSize(160, 90); }, 15000)) << lastSize.width();
    player->load(QUrl::fromLocalFile(wide));
    ASSERT_TRUE(test::waitFor([&] { return lastSize == QSize(320, 90); }, 15000)) << lastSize.width();
    player->playFrom(200);
    EXPECT_TRUE(onThisThread);

    player->load(QUrl::fromLocalFile(small));
    player.reset();
    player = std::make_unique<BackgroundMediaPlayer>(&sink);
    player->load(QUrl());
    player.reset();
}

// The media backend opens a local file on the player's thread as the source
// is set: a pipe's open waited there for a writer for good, so no later source
// played, and the player's end, which waits for its thread, held the window.
// What is no regular file is never handed over; the next source plays.
TEST(BackgroundMediaPlayer, APipeIsNeverOpenedAndTheNextSourcePlays) {
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(test::makeTestClip(clip));
    test::WatchedFifo pipe(folder.filePath(QStringLiteral("pipe.mp4")));

    QVideoSink sink;
    QSize lastSize;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame& frame) {
        if (frame.isValid()) lastSize = frame.size();
    });
    BackgroundMediaPlayer player(&sink);
    player.load(QUrl::fromLocalFile(folder.filePath(QStringLiteral("pipe.mp4"))));
    player.load(QUrl::fromLocalFile(clip));
    // The player's thread takes each source in turn: the pipe's has come and gone.
    ASSERT_TRUE(test::waitFor([&] { return lastSize == QSize(160, 90); }, 15000));
    EXPECT_FALSE(pipe.opened());
}
