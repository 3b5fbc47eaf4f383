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
