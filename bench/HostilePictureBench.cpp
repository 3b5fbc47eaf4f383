// links: nubo_studio_resizer nubo_ui nubo_core
// Pictures that claim or carry far more than their size, and ordinary photos,
// through the one picture reader at a list row's thumbnail size and at a
// preview's: the time from the start to the picture or the refusal, and the
// process's peak memory over the read less what it held before (the kernel's
// peak is set back before each case). Then the resizer's own read of the
// claims, which fails before allocating.
#include "media/PictureReader.h"
#include "studio/resizer/CropResize.h"
#include "support/BenchmarkMain.h"
#include "support/HostilePictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

namespace {

using namespace nubo;

// Removed as the program ends, the pictures with it.
QTemporaryDir& folder() {
    // Made at the first call and then shared by both benchmark functions, so a name used twice
    // means the same path.
    static QTemporaryDir dir;
    return dir;
}

// Opening with WriteOnly empties a file already there, so text.png and frame.jpg, which both
// benchmark functions write, hold the bytes of the latest call. The QFile closes on return, so the
// bytes are flushed before a reader opens the path.
QString written(const QString& name, const QByteArray& bytes) {
    const QString path = folder().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
}

// The key carries its colon: for "VmRSS:" a line such as "VmRSS:   61440 kB" is cut after the key,
// trimmed and split at the space, giving 61440. A file that cannot be opened, or a missing line,
// gives 0.
qint64 statusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Sets the process's peak back to what it holds now.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// The small base picture is valid; the weight lies in the texts, asked for as 40 of 7900 * 1024 =
// 8,089,600 bytes, about 309 MB together.
QByteArray fortyTexts() {
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return test::pngWithChunks(png, test::compressedTexts(40, 7900 * 1024));
}

// The file is written before the loop, so the timing leaves that out. A picture and a refusal are
// both accepted outcomes; the label tells which one came.
void readThrough(benchmark::State& state, const QString& name, const QByteArray& bytes) {
    const QString path = written(name, bytes);
    const QSize box = state.range(0) ? QSize(800, 600) : QSize(68, 58);
    double worstMb = 0;
    for (auto _ : state) {
        resetPeak();
        // Read after the reset and before the picture, so that VmHWM less this value is the growth
        // of this one read.
        const qint64 before = statusKb("VmRSS:");
        const Picture picture = readPicture(path, PictureAsk{box});
        // Kilobytes over 1024 give megabytes: 61440 kB above the start count as 60. The largest of
        // the iterations is kept.
        worstMb = std::max(worstMb, double(statusKb("VmHWM:") - before) / 1024);
        state.SetLabel(picture.ok() ? QStringLiteral("%1 x %2").arg(picture.image.width()).arg(picture.image.height()).toStdString()
                                    : picture.failure.toStdString());
    }
    state.counters["peak_over_start_mb"] = worstMb;
    state.counters["file_kb"] = double(bytes.size()) / 1024;
}
// The macro evaluates these arguments inside the benchmark's call, so the picture is built after
// main has started and is already held when the starting memory is read. The chunk is given the
// length 0x7fffffff, the largest PNG allows, against three bytes of text.
BENCHMARK_CAPTURE(readThrough, text_png_44_bytes, QStringLiteral("text.png"), test::pngClaiming("tEXt", 0x7fffffff, "abc"))
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(readThrough, forty_compressed_texts, QStringLiteral("texts.png"), fortyTexts())
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(readThrough, progressive_jpeg_16000_claim, QStringLiteral("frame.jpg"), test::progressiveJpegClaiming(16000))
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
// The frame is small, so the load here is decoding time: each further scan makes the decoder go
// over the coefficients again.
BENCHMARK_CAPTURE(readThrough, jpeg_of_50000_scans, QStringLiteral("scans.jpg"),
                  test::jpegWithScansRepeated(test::libjpegPicture(1024, 768, JCS_RGB, true), 50000))
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(readThrough, cmyk_jpeg_16000_claim, QStringLiteral("cmyk.jpg"),
                  test::jpegClaiming(test::libjpegPicture(8, 8, JCS_CMYK, false), 16000))
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
// At 11000 a side this is 121 million pixels; four components with two-byte coefficients would
// take about 968 MB if the whole frame were buffered, as progressive decoding needs.
BENCHMARK_CAPTURE(readThrough, progressive_cmyk_jpeg_11000_claim, QStringLiteral("cmyk-p.jpg"),
                  test::jpegClaiming(test::libjpegPicture(8, 8, JCS_CMYK, true), 11000))
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
// These 24 million pixels are really there, so this case shows what an honest large photo costs
// beside the false claims.
BENCHMARK_CAPTURE(readThrough, photo_6000x4000_progressive_full_colour, QStringLiteral("photo.jpg"),
                  test::libjpegPicture(6000, 4000, JCS_RGB, true))
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(readThrough, grey_11000x11000, QStringLiteral("grey.jpg"), test::libjpegPicture(11000, 11000, JCS_GRAYSCALE, false))
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Unlike readThrough, this accepts one outcome only: a failure with code 1. Success or another
// code marks the benchmark as failed, so a figure cannot come from a picture that was in fact
// resized.
void resizerToFailure(benchmark::State& state, const QString& name, const QByteArray& bytes) {
    const QString source = written(name, bytes);
    const QString destination = folder().filePath(QStringLiteral("out.png"));
    double worstMb = 0;
    for (auto _ : state) {
        resetPeak();
        const qint64 before = statusKb("VmRSS:");
        const auto failure = cropResize(source, destination, 1024, 1024, true);
        worstMb = std::max(worstMb, double(statusKb("VmHWM:") - before) / 1024);
        if (!failure || failure->code != 1) state.SkipWithError("the picture did not fail as unreadable");
        else state.SetLabel(failure->message.toStdString());
    }
    state.counters["peak_over_start_mb"] = worstMb;
}
BENCHMARK_CAPTURE(resizerToFailure, text_png_44_bytes, QStringLiteral("text.png"), test::pngClaiming("tEXt", 0x7fffffff, "abc"))
    ->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(resizerToFailure, progressive_jpeg_16000, QStringLiteral("frame.jpg"), test::progressiveJpegClaiming(16000))
    ->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QGuiApplication>(argc, argv); }
