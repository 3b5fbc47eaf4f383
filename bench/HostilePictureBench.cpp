// links: nubo_studio_resizer nubo_ui nubo_core
// Pictures of a few bytes that claim gigabytes, through the resizer's read:
// the time from the start to its failure, and the process's peak memory after
// it (the first case runs first, so its peak is its own). Then what the check
// before a Qt read costs on a 72 MB PNG of noise in 8,793 chunks: its headers
// alone (a size read, on the window's thread) and the whole file (a preview).
#include "media/PictureLimit.h"
#include "studio/resizer/CropResize.h"
#include "support/BenchmarkMain.h"
#include "support/HostilePictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

using namespace nubo;

// Removed as the program ends, the 69 MB picture with it.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString written(const QString& name, const QByteArray& bytes) {
    const QString path = folder().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
}

double peakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void hostileToFailure(benchmark::State& state, const QString& name, const QByteArray& bytes) {
    const QString source = written(name, bytes);
    const QString destination = folder().filePath(QStringLiteral("out.png"));
    for (auto _ : state) {
        const auto failure = cropResize(source, destination, 1024, 1024, true);
        if (!failure || failure->code != 1) state.SkipWithError("the picture did not fail as unreadable");
        else state.SetLabel(failure->message.toStdString());
    }
    state.counters["peak_mb"] = peakMb();
}
BENCHMARK_CAPTURE(hostileToFailure, text_png_44_bytes, QStringLiteral("text.png"),
                  test::pngClaiming("tEXt", 0x7fffffff, "abc"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(hostileToFailure, progressive_jpeg_16000, QStringLiteral("frame.jpg"),
                  test::progressiveJpegClaiming(16000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

const QString& largePng() {
    static const QString path = [] {
        QImage noise(6000, 4000, QImage::Format_RGB32);
        QRandomGenerator random(6000);
        for (int y = 0; y < noise.height(); ++y)
            random.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
        const QString at = folder().filePath(QStringLiteral("large.png"));
        noise.save(at, "PNG");
        return at;
    }();
    return path;
}

void readRefusalCheck(benchmark::State& state, ReadDepth depth) {
    QFile file(largePng());
    file.open(QIODevice::ReadOnly);
    for (auto _ : state) {
        if (!pictureReadRefusal(file, depth).isEmpty()) state.SkipWithError("a plain picture was refused");
    }
    state.counters["file_mb"] = double(file.size()) / (1 << 20);
}
BENCHMARK_CAPTURE(readRefusalCheck, headers, ReadDepth::headers)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(readRefusalCheck, whole, ReadDepth::whole)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QGuiApplication>(argc, argv); }
