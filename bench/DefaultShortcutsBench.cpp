// links: nubo_core
// Adding the default shortcuts at start and at sign-in with a large profile:
// the merge on the main thread, without the file write that follows it.
#include "core/DefaultShortcuts.h"
#include "support/GeneratedShortcuts.h"

#include <benchmark/benchmark.h>

namespace {

using namespace nubo;

const OwnApplication own{QStringLiteral("nubo.desktop"), QStringLiteral("/usr/bin/nubo")};

// The store's list is shared with the caller, as DB::clips() hands it out.
void merge(benchmark::State& state, const QList<Clip>& stored) {
    qsizetype size = 0;
    for (auto _ : state) {
        QList<Clip> clips = stored;
        const bool changed = mergeDefaultShortcuts(clips, own);
        const QStringList collections = withDefaultShortcutCollections({"Personal", "Work"});
        const QList<Clip> waiting = portraitsWithoutPicture(clips);
        size = clips.size();
        benchmark::DoNotOptimize(changed);
        benchmark::DoNotOptimize(collections);
        benchmark::DoNotOptimize(waiting);
    }
    state.counters["shortcuts"] = double(size);
}

// The first start: all 32 defaults are appended, the whole list is copied once.
void FirstSeeding(benchmark::State& state) {
    static const QList<Clip> stored = bench::generatedShortcuts();
    merge(state, stored);
}

// Every later start: everything is present and nothing changes.
void LaterSeeding(benchmark::State& state) {
    static const QList<Clip> stored = [] {
        QList<Clip> clips = bench::generatedShortcuts();
        mergeDefaultShortcuts(clips, own);
        return clips;
    }();
    merge(state, stored);
}

BENCHMARK(FirstSeeding)->Unit(benchmark::kMillisecond);
BENCHMARK(LaterSeeding)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
