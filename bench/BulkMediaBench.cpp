// links: nubo_transfer
// The bulk media sheet preparing ten local files of 100 MB each ("Files"):
// the total time, and the longest the main thread went without turning its
// event loop meanwhile (the copies run in the background, one after another).
#include "transfer/BulkMediaSheetModel.h"
#include "support/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

using namespace nubo;

namespace {

constexpr int fileCount = 10;
constexpr qint64 fileBytes = 100LL * 1024 * 1024;

QStringList makeSources(const QString& folder) {
    QStringList paths;
    const QByteArray block(1024 * 1024, 'm');
    for (int i = 1; i <= fileCount; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("clip %1.mov").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        for (qint64 written = 0; written < fileBytes; written += block.size()) file.write(block);
        paths << path;
    }
    return paths;
}

void BM_PrepareTenFilesOf100MB(benchmark::State& state) {
    QTemporaryDir sources;
    const QStringList picked = makeSources(sources.path());
    if (picked.size() != fileCount) return state.SkipWithError("could not write the source files");
    qint64 longestStallMs = 0;
    for (auto _ : state) {
        QTemporaryDir profile;
        BulkMediaSheetModel model(QDir(profile.path()).filePath("Attachments"), {}, {});
        model.addPickedFiles(picked);

        // A 1 ms ticker: a gap between two ticks is time the main thread was busy.
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStallMs = std::max(longestStallMs, sinceTick.restart());
        });
        QEventLoop loop;
        QObject::connect(&model, &BulkMediaSheetModel::changed, &loop, [&] {
            if (!model.isWorking()) loop.quit();
        });
        sinceTick.start();
        ticker.start();
        model.prepareMedia();
        if (model.isWorking()) loop.exec();
        ticker.stop();
        if (model.pending().size() != fileCount) state.SkipWithError(model.status().toStdString().c_str());
    }
    state.counters["longest_stall_ms"] = double(longestStallMs);
}
BENCHMARK(BM_PrepareTenFilesOf100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QCoreApplication>(argc, argv); }
