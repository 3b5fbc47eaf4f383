// links: nubo_core
// Filtering the visible shortcut list of a large profile: the main window runs
// this on every query keystroke and every store change. "positions" is what
// the window's list runs (no copy of the shortcuts); "filter" also copies the
// chosen shortcuts, as the list did before; "keystroke" is one more typed
// character, which filters only what the shorter query listed.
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

// One query of the table through `run`, which filters and returns what it kept.
template <typename Run>
void filterQuery(benchmark::State& state, Run run) {
    const QList<Clip>& clips = profile();
    const Query& q = queries[state.range(0)];
    const QStringList hidden{"Archive"};
    qsizetype shown = 0;
    for (auto _ : state) {
        shown = run(clips, hidden, q).size();
        benchmark::DoNotOptimize(shown);
    }
    state.SetLabel(QStringLiteral("\"%1\" in %2 (%3): %4 shown")
                       .arg(q.query, q.section, q.collection)
                       .arg(shown)
                       .toStdString());
}

// The shortcuts themselves, copied out.
void filter(benchmark::State& state) {
    filterQuery(state, [](const QList<Clip>& clips, const QStringList& hidden, const Query& q) {
        return nubo::filterShortcutClips(clips, hidden, q.query, q.section, q.collection);
    });
}
BENCHMARK(filter)->DenseRange(0, std::size(queries) - 1)->Unit(benchmark::kMillisecond);

// Their positions in the store's list, as the list model asks.
void positions(benchmark::State& state) {
    filterQuery(state, [](const QList<Clip>& clips, const QStringList& hidden, const Query& q) {
        return nubo::filterShortcutPositions(clips, hidden, q.query, q.section, q.collection);
    });
}
BENCHMARK(positions)->DenseRange(0, std::size(queries) - 1)->Unit(benchmark::kMillisecond);

struct Keystroke {
    const char* before;
    const char* after;
    const char* section;
};

const Keystroke keystrokes[] = {
    {"", "t", "My shortcuts"},
    {"t", "th", "My shortcuts"},
    {"invoic", "invoice", "My shortcuts"},
    {"orde", "order", "Live & dynamic"},
};

void keystroke(benchmark::State& state) {
    const QList<Clip>& clips = profile();
    const Keystroke& k = keystrokes[state.range(0)];
    const QStringList hidden{"Archive"};
    const QString all = QStringLiteral("All collections");
    const QList<qsizetype> listed = nubo::filterShortcutPositions(clips, hidden, k.before, k.section, all);
    if (!nubo::queryNarrows(k.before, k.after)) return state.SkipWithError("the query does not narrow");
    qsizetype shown = 0;
    for (auto _ : state) {
        const QList<qsizetype> result =
            nubo::filterShortcutPositions(clips, hidden, k.after, k.section, all, false, &listed);
        shown = result.size();
        benchmark::DoNotOptimize(shown);
    }
    state.SetLabel(QStringLiteral("\"%1\" -> \"%2\" in %3: %4 of %5 shown")
                       .arg(k.before, k.after, k.section)
                       .arg(shown)
                       .arg(listed.size())
                       .toStdString());
}
BENCHMARK(keystroke)->DenseRange(0, std::size(keystrokes) - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
