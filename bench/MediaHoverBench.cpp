// links: nubo_apps nubo_ui nubo_core
// The hovers of video tiles in a session: how long the window's thread stalls
// while the media backend warms up once a video's tile has appeared, how long
// it stalls while the first enlarged preview opens, and how long from each
// hover until its preview shows a picture instead of black: the session's
// first hover, then the first hover of a second tile (a player of its own), then
// the first tile again. Each run is one fresh session, so the program measures
// one per run.
#include "apps/media/MediaHover.h"
#include "apps/media/MediaPreview.h"
#include "support/BenchmarkMain.h"
#include "support/StallMeter.h"
#include "support/TestVideoClip.h"
#include "ui/BackgroundMediaPlayer.h"
#include "ui/VideoFrameView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

using namespace nubo;

// Whether the video's part of the preview shows anything but black.
bool showsPicture(MediaPreviewPopup& popup) {
    const QImage shot = popup.grab(popup.videoView()->geometry()).toImage();
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            if (qGray(shot.pixel(x, y)) > 40) return true;
    return false;
}

// From the hover until its preview shows a picture; -1 if none came within 20 s.
qint64 hoverUntilPicture(MediaThumb& thumb, qint64* hoverReturnedMs = nullptr, qint64* longestStallMs = nullptr) {
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 pictureMs = -1;
    bench::StallMeter meter;
    clock.start();
    thumb.hover().updateHover(true);
    meter.sample();
    if (hoverReturnedMs) *hoverReturnedMs = clock.elapsed();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!showsPicture(*thumb.popup())) return;
        pictureMs = clock.elapsed();
        loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
    loop.exec();
    if (longestStallMs) *longestStallMs = meter.longestMs();
    return pictureMs;
}

// The pointer leaves the tile; back once the preview has gone.
void leave(MediaThumb& thumb) {
    thumb.hover().updateHover(false);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!thumb.popup()->isVisible()) loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(5'000, &loop, &QEventLoop::quit);
    loop.exec();
}

void videoHovers(benchmark::State& state) {
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("take.mp4"));
    const QString other = dir.filePath(QStringLiteral("other.mp4"));
    if (!test::makeTestClip(clip, 3.0) || !test::makeTestClip(other, 3.0)) {
        state.SkipWithError("ffmpeg could not make the clips");
        return;
    }
    for (auto _ : state) {
        QWidget window;
        window.resize(300, 200);
        MediaThumb first(clip, &window);
        MediaThumb second(other, &window);
        first.move(40, 60);
        second.move(200, 60);
        window.show();
        QCoreApplication::processEvents();

        // The user hovers once the tile's warm-up is done.
        qint64 warmUpStallMs = 0;
        {
            bench::StallMeter warmUpMeter;
            QEventLoop warming;
            QFutureWatcher<void> warmUp;
            QObject::connect(&warmUp, &QFutureWatcher<void>::finished, &warming, &QEventLoop::quit);
            warmUp.setFuture(BackgroundMediaPlayer::warmUpBackend(QUrl::fromLocalFile(clip)));
            if (!warmUp.isFinished()) warming.exec();
            warmUpMeter.sample();
            warmUpStallMs = warmUpMeter.longestMs();
        }
        qint64 hoverReturnedMs = 0;
        qint64 longestStallMs = 0;
        const qint64 firstHoverMs = hoverUntilPicture(first, &hoverReturnedMs, &longestStallMs);
        leave(first);
        const qint64 otherTileMs = hoverUntilPicture(second);
        leave(second);
        const qint64 againMs = hoverUntilPicture(first);
        state.counters["warm_up_stall_ms"] = double(warmUpStallMs);
        state.counters["longest_stall_ms"] = double(longestStallMs);
        state.counters["hover_returned_ms"] = double(hoverReturnedMs);
        state.counters["first_hover_picture_ms"] = double(firstHoverMs);
        state.counters["other_tile_picture_ms"] = double(otherTileMs);
        state.counters["same_tile_again_picture_ms"] = double(againMs);
    }
}
BENCHMARK(videoHovers)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QApplication>(argc, argv); }
