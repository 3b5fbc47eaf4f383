// links: nubo_apps nubo_ui nubo_core
// The first hover of a video tile in a session: how long the window's thread
// stalls while the media backend warms up at start, how long it stalls while
// the enlarged preview opens, and how long until the video's first frame shows.
// Each run is one first hover, so the program measures one per run.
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
#include <QVideoSink>

namespace {

using namespace nubo;

void firstVideoHover(benchmark::State& state) {
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("take.mp4"));
    if (!test::makeTestClip(clip, 3.0)) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    for (auto _ : state) {
        QWidget window;
        window.resize(300, 200);
        MediaThumb thumb(clip, &window);
        thumb.move(100, 60);
        window.show();
        QCoreApplication::processEvents();

        // As the program does at start; the user hovers once it is done.
        qint64 warmUpStallMs = 0;
        {
            QEventLoop warming;
            QFutureWatcher<void> warmUp;
            QObject::connect(&warmUp, &QFutureWatcher<void>::finished, &warming, &QEventLoop::quit);
            bench::StallMeter meter;
            warmUp.setFuture(BackgroundMediaPlayer::warmUpBackend());
            if (!warmUp.isFinished()) warming.exec();
            meter.sample();
            warmUpStallMs = meter.longestMs();
        }

        QEventLoop loop;
        QElapsedTimer clock;
        qint64 firstFrameMs = -1;
        bench::StallMeter meter;
        clock.start();
        thumb.hover().updateHover(true);
        meter.sample();
        const qint64 hoverReturnedMs = clock.elapsed();
        MediaPreviewPopup* popup = thumb.popup();
        QObject::connect(popup->videoView()->videoSink(), &QVideoSink::videoFrameChanged, &loop, [&] {
            if (firstFrameMs < 0) firstFrameMs = clock.elapsed();
            loop.quit();
        });
        QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["warm_up_stall_ms"] = double(warmUpStallMs);
        state.counters["longest_stall_ms"] = double(meter.longestMs());
        state.counters["hover_returned_ms"] = double(hoverReturnedMs);
        state.counters["first_frame_ms"] = double(firstFrameMs);
    }
}
BENCHMARK(firstVideoHover)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QApplication>(argc, argv); }
