// links: nubo_core
// Filtering the visible shortcut list of a large profile: the main window runs
// this on every query keystroke and every store change.
#include "core/ShortcutFilter.h"
#include "support/GeneratedShortcuts.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QRandomGenerator>

namespace {

using nubo::Clip;

const QList<Clip>& profile() {
    static const QList<Clip> clips = nubo::bench::generatedShortcuts();
    return clips;
}

struct Query {
    const char* query;
    const char* section;
    const char* collection;
};

const Query queries[] = {
    {"", "My shortcuts", "All collections"},
    {"t", "My shortcuts", "All collections"},
    {"invoice", "My shortcuts", "All collections"},
    {"THANKS12-b", "My shortcuts", "All collections"},
    {"nothing matches this", "My shortcuts", "All collections"},
    {"ps!", "My shortcuts", "All collections"},
    {"quote1&quote2&thanks7", "My shortcuts", "All collections"},
    {"", "Collections", "Sales"},
    {"order", "Live & dynamic", "All collections"},
};

void filter(benchmark::State& state) {
    const QList<Clip>& clips = profile();
    const Query& q = queries[state.range(0)];
    const QStringList hidden{"Archive"};
    qsizetype shown = 0;
    for (auto _ : state) {
        const QList<Clip> result = nubo::filterShortcutClips(clips, hidden, q.query, q.section, q.collection);
        shown = result.size();
        benchmark::DoNotOptimize(shown);
    }
    state.SetLabel(QStringLiteral("\"%1\" in %2 (%3): %4 shown")
                       .arg(q.query, q.section, q.collection)
                       .arg(shown)
                       .toStdString());
}
BENCHMARK(filter)->DenseRange(0, std::size(queries) - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
