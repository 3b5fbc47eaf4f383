// links: nubo_studio_resizer nubo_ui nubo_core
// How soon a stop ends the resizer's work on a 4000 x 4000 PNG of noise (the
// case of a quit during a batch), and on the same picture as a JPEG: the stop
// is set at a share of an unstopped resize's time, so it lands in the read,
// the scale or the write, and the time from the stop to the worker's end is
// measured. The counters give the median and the worst of the runs; the label
// says how long each step of the old way (Qt's reader, smooth scaling and
// encoder) takes on the PNG.
#include "studio/resizer/CropResize.h"
#include "support/BenchmarkMain.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace nubo;

struct Picture {
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("noise.png"));
    QString jpeg = dir.filePath(QStringLiteral("noise.jpg"));
    QString steps;   // the old way's steps, for the label
};

const Picture& picture() {
    static const Picture* made = [] {
        auto* p = new Picture;
        QImage noise(4000, 4000, QImage::Format_ARGB32);
        QRandomGenerator random(4000);
        for (int y = 0; y < noise.height(); ++y)
            random.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
        noise.save(p->source, "PNG");
        noise.save(p->jpeg, "JPEG", 90);
        QElapsedTimer timer;
        timer.start();
        QImage read = QImageReader(p->source).read();
        const qint64 readMs = timer.restart();
        const QImage scaled = read.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                                  .scaled(1080, 1350, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const qint64 scaleMs = timer.restart();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(read);
        const qint64 writeMs = timer.elapsed();
        p->steps = QStringLiteral("Qt: read %1 ms, scale to 1080x1350 %2 ms, encode 4000x4000 %3 ms")
                       .arg(readMs).arg(scaleMs).arg(writeMs);
        return p;
    }();
    return *made;
}

double milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Arguments: the output's side (1080 x 1350, or the picture's own 4000 x 4000,
// where the write is longest) and the share of an unstopped resize, in percent,
// after which the stop is set.
void stopToWorkersEnd(benchmark::State& state, bool jpeg) {
    const Picture& p = picture();
    const QString source = jpeg ? p.jpeg : p.source;
    const QSize out = state.range(0) == 4000 ? QSize(4000, 4000) : QSize(1080, 1350);
    const QString destination = p.dir.filePath(QStringLiteral("out.png"));
    const auto started = std::chrono::steady_clock::now();
    cropResize(source, destination, out.width(), out.height(), false);
    const auto whole = std::chrono::steady_clock::now() - started;
    QFile::remove(destination);

    std::vector<double> stops;
    for (auto _ : state) {
        std::atomic<bool> stop = false;
        std::thread worker([&] { cropResize(source, destination, out.width(), out.height(), false, [&] { return stop.load(); }); });
        std::this_thread::sleep_for(whole * state.range(1) / 100);
        const auto stoppedAt = std::chrono::steady_clock::now();
        stop = true;
        worker.join();
        const auto ended = std::chrono::steady_clock::now();
        stops.push_back(milliseconds(ended - stoppedAt));
        state.SetIterationTime(std::chrono::duration<double>(ended - stoppedAt).count());
        QFile::remove(destination);
    }
    std::sort(stops.begin(), stops.end());
    state.counters["median_ms"] = stops[stops.size() / 2];
    state.counters["worst_ms"] = stops.back();
    state.counters["whole_ms"] = milliseconds(whole);
    state.SetLabel(p.steps.toStdString());
}
BENCHMARK_CAPTURE(stopToWorkersEnd, png, false)
    ->ArgsProduct({{1080, 4000}, {10, 30, 50, 70, 90}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(stopToWorkersEnd, jpeg, true)
    ->ArgsProduct({{1080}, {10, 30, 50, 70, 90}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QGuiApplication>(argc, argv); }
