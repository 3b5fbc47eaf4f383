// links: nubo_trigger
// Time to gather a batch's attachments before its paste-back starts: a
// contact sheet of ten camera-sized photos (decoded at their drawn size), and
// a zip archive of ten mixed files. Run with QT_QPA_PLATFORM=offscreen.
#include "trigger/BatchPasteContent.h"
#include "support/BenchmarkMain.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace nubo;

namespace {

// The static folder is made on the first call and removed with its contents at process exit, so
// the paths cached below stay valid for the whole run.
QTemporaryDir* folder() {
    static QTemporaryDir dir;
    return &dir;
}

// Draws and encodes the photos once and hands out the cached paths afterwards. The library may
// call a benchmark function several times to settle its iteration count, and this keeps the
// encoding from being repeated.
QStringList photos() {
    static QStringList paths;
    if (!paths.isEmpty()) return paths;
    for (int i = 0; i < 10; ++i) {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        // The hue runs from 0 to 324 in steps of 36, below the limit of 360, so no two photos
        // share a colour.
        painter.fillRect(image.rect(), QColor::fromHsv(i * 36, 200, 220));
        painter.drawEllipse(image.rect().adjusted(500, 300, -500, -300));
        painter.end();
        const QString path = folder()->filePath(QStringLiteral("photo%1.jpg").arg(i));
        image.save(path, "jpg", 85);
        paths << path;
    }
    return paths;
}

QStringList documents() {
    static QStringList paths;
    if (!paths.isEmpty()) return paths;
    const QByteArray megabyte(1 << 20, 'x');
    for (int i = 0; i < 10; ++i) {
        const QString path = folder()->filePath(QStringLiteral("doc%1.pdf").arg(i));
        // The file goes out of scope at the end of each pass, which flushes and closes it before
        // the archive reads it by path.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(megabyte);
        paths << path;
    }
    return paths;
}

void BM_ContactSheetOfTenPhotos(benchmark::State& state) {
    const QStringList paths = photos();
    const QString out = folder()->filePath("Attachments");
    for (auto _ : state) {
        auto sheet = BatchPasteContent::writeContactSheet(paths, out);
        benchmark::DoNotOptimize(sheet);
        // The removal is timed with the writing; it keeps finished sheets from piling up across
        // rounds.
        if (sheet) QFile::remove(*sheet);
    }
}
BENCHMARK(BM_ContactSheetOfTenPhotos)->Unit(benchmark::kMillisecond);

void BM_ArchiveOfTenMegabyteFiles(benchmark::State& state) {
    const QStringList paths = documents();
    const QString out = folder()->filePath("Attachments");
    for (auto _ : state) {
        auto archive = BatchPasteContent::writeArchive(paths, out);
        benchmark::DoNotOptimize(archive);
        if (archive) QFile::remove(*archive);
    }
}
BENCHMARK(BM_ArchiveOfTenMegabyteFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QGuiApplication>(argc, argv); }
