// links: nubo_core
// A change of a large settings value, as a restore of 200,000 collections
// makes it (the collection list is kept in the settings too): the longest the
// main thread went without turning its event loop, from the change until its
// coalesced write has had time to land.
#include "core/Defaults.h"
#include "support/BenchmarkMain.h"
#include "support/StallMeter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>

using namespace nubo;

namespace {

// A collection list as large as a big library's.
QStringList manyCollectionNames() {
    QStringList names;
    for (int i = 0; i < 200'000; ++i) names << QStringLiteral("Collection %1").arg(i);
    return names;
}

void BM_ChangeLargeList(benchmark::State& state) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    QStringList names = manyCollectionNames();
    qint64 longest = 0;
    int round = 0;
    for (auto _ : state) {
        names[0] = QString::number(round++);
        bench::StallMeter meter;
        defaults.setStringList(QStringLiteral("wexaShortcutCollections"), names);
        QElapsedTimer window;
        window.start();
        while (window.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        meter.sample();
        longest = std::max(longest, meter.longestMs());
    }
    defaults.flush();
    state.counters["longest_stall_ms"] = double(longest);
}
BENCHMARK(BM_ChangeLargeList)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// What the main thread spent on the same write when it made it itself: a
// blocking flush(), as the coalesced write used to be.
void BM_FlushLargeListOnTheMainThread(benchmark::State& state) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    QStringList names = manyCollectionNames();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        names[0] = QString::number(round++);
        defaults.setStringList(QStringLiteral("wexaShortcutCollections"), names);
        state.ResumeTiming();
        defaults.flush();
    }
}
BENCHMARK(BM_FlushLargeListOnTheMainThread)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QCoreApplication>(argc, argv); }
