// links: nubo_studio_cutter nubo_builder_output_document nubo_builder_views nubo_apps nubo_ui nubo_core nubo_web_linked
// The first open of each page that plays or previews media, in a home where
// the media framework has no plugin cache yet (a new user's first run): the
// longest stall of the window's thread from the moment the page is asked for
// until it is ready (its player can show the video, or shows its first
// frame), and how long that took. Each run is a fresh process with an empty
// cache folder of its own that asks for the page right after it starts, as a
// user opening Nubo Studio → Video Cutter at once would.
//
//   build/reltest/bench/FirstMediaOpenBench   (offscreen unless a platform is chosen)
#include "apps/media/MediaPreview.h"
#include "builder/output/document/VideoFilePreview.h"
#include "builder/views/AppCoverPreviewSheet.h"
#include "builder/views/BuilderLiveMediaPreview.h"
#include "studio/cutter/VideoCutterPage.h"
#include "support/BenchmarkMain.h"
#include "support/FakeFilePicker.h"
#include "support/StallMeter.h"
#include "support/TestVideoClip.h"
#include "ui/BackgroundMediaPlayer.h"
#include "ui/MediaFramework.h"
#include "ui/VideoFrameView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace nubo;

// A page as the window asks for it, and when it counts as ready.
struct OpenedPage {
    std::unique_ptr<QWidget> page;
    std::function<bool()> ready;
};

bool framed(QWidget& page) {
    const auto views = page.findChildren<VideoFrameView*>();
    return std::any_of(views.begin(), views.end(), [](VideoFrameView* view) { return view->hasFrame(); });
}

// Ready at its first frame.
OpenedPage untilFramed(std::unique_ptr<QWidget> page) {
    QWidget* shown = page.get();
    return {std::move(page), [shown] { return framed(*shown); }};
}

OpenedPage openPage(const QString& name, const QString& clip, test::FakeFilePicker& files) {
    if (name == "cutter") {
        // Nubo Studio → Video Cutter with nothing chosen yet: ready once its player can show a video.
        auto page = std::make_unique<VideoCutterPage>(QList<Clip>{}, QDir::tempPath(), CutterActions{}, files);
        VideoFrameView* view = page->findChild<VideoFrameView*>();
        return {std::move(page), [view] { return view->videoSink() != nullptr; }};
    }
    // The cutter opened on a fresh screen capture.
    if (name == "cutterWithVideo")
        return untilFramed(std::make_unique<VideoCutterPage>(QList<Clip>{}, QDir::tempPath(), CutterActions{}, files, clip));
    if (name == "builderLivePreview") return untilFramed(std::make_unique<BuilderLiveMediaPreview>(clip));
    if (name == "outputVideo") return untilFramed(std::make_unique<VideoFilePreview>(clip));
    if (name == "coverVideoSheet") return untilFramed(std::make_unique<AppCoverPreviewSheet>(clip));
    // A shortcut row's video tile in My shortcuts: ready once its warm-up has opened the video.
    auto page = std::make_unique<MediaThumb>(clip);
    return {std::move(page), [] { return BackgroundMediaPlayer::warmUpBackend(QUrl()).isFinished(); }};
}

// The child: prints "longest_stall_ms <ms>" and "ready_ms <ms>", or nothing
// when the page was not ready within a minute.
int openOnce(int argc, char** argv, const QString& name, const QString& clip) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As main() does at the program's start.
    MediaFramework::startInBackground();
    test::FakeFilePicker files;   // the cutter's file dialogs are never opened here
    QElapsedTimer clock;
    bench::StallMeter meter;
    clock.start();
    OpenedPage opened = openPage(name, clip, files);
    opened.page->resize(1280, 810);
    opened.page->show();
    meter.sample();
    QEventLoop loop;
    qint64 readyMs = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!opened.ready()) return;
        readyMs = clock.elapsed();
        loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    if (readyMs < 0) return 1;
    std::printf("longest_stall_ms %lld\nready_ms %lld\n", meter.longestMs(), readyMs);
    std::fflush(stdout);
    opened.page.reset();
    return 0;
}

const QString& clipPath() {
    static QTemporaryDir dir;
    static const QString clip = [] {
        const QString path = dir.filePath(QStringLiteral("capture.mp4"));
        return test::makeTestClip(path, 5.0) ? path : QString();
    }();
    return clip;
}

void firstOpen(benchmark::State& state, const char* page) {
    if (clipPath().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    qint64 longest = 0;
    qint64 readySum = 0;
    for (auto _ : state) {
        QTemporaryDir cache;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        env.remove(QStringLiteral("GST_REGISTRY"));
        env.remove(QStringLiteral("GST_REGISTRY_1_0"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--page"), QString::fromLatin1(page), clipPath()});
        if (!child.waitForFinished(120'000) || child.exitCode() != 0) {
            state.SkipWithError("the page was not ready within a minute");
            return;
        }
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() != 2) continue;
            if (words[0] == "longest_stall_ms") longest = std::max(longest, words[1].toLongLong());
            if (words[0] == "ready_ms") readySum += words[1].toLongLong();
        }
    }
    // The worst run's stall: a freeze is what the user remembers.
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["ready_ms"] = benchmark::Counter(double(readySum), benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(firstOpen, videoCutter, "cutter")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(firstOpen, videoCutterWithVideo, "cutterWithVideo")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(firstOpen, builderLivePreview, "builderLivePreview")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(firstOpen, outputVideoPreview, "outputVideo")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(firstOpen, coverVideoSheet, "coverVideoSheet")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(firstOpen, shortcutVideoTile, "shortcutTile")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--page")
        return openOnce(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    return nubo::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
