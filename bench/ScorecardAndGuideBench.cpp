// links: nubo_marketplace nubo_platform Qt6::Widgets
// The Dashboard's scorecard and the User guide with 100,000 shortcuts loaded:
// a usage counter's step up to the scorecard's new label texts (on the trigger
// road, so it must stay cheap), the duplicate counts after a store change
// (worked out in the background), and the first show of the User guide page.
// Runs offscreen with its own application object.
#include "collections/DuplicateDetection.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "marketplace/DashboardInputsModel.h"
#include "marketplace/HelpGuideView.h"
#include "marketplace/MarketplaceStore.h"
#include "marketplace/ZindlePerformanceDashboard.h"
#include "platform/fake/FakeKeyTap.h"
#include "platform/fake/FakePlatform.h"
#include "support/BenchmarkMain.h"
#include "support/GeneratedShortcuts.h"
#include "trigger/TriggerContext.h"
#include "trigger/TriggerSession.h"
#include "trigger/UsageMetrics.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

using namespace nubo;

// One profile for every benchmark: the generated shortcuts, their collections,
// and the scorecard shown over them.
struct Profile {
    QTemporaryDir config;
    Defaults defaults{config.filePath(QStringLiteral("defaults.json"))};
    FakeKeyTap tap;
    RecordingKeySender keys;
    FakeWorkspace workspace;
    MemoryPasteboard pasteboard;
    TriggerSession session{tap};
    TriggerContext window{TriggerContext::Services{defaults, tap, keys, workspace, pasteboard, session}};
    DB db;
    MarketplaceStore marketplace;
    DashboardInputsModel* model = nullptr;
    ZindlePerformanceDashboard* page = nullptr;
    int published = 0;

    Profile() {
        QList<Clip> clips = bench::generatedShortcuts();
        // One shortcut in twenty repeats an earlier code.
        for (qsizetype i = 20; i < clips.size(); i += 20) clips[i].key = clips[i - 7].key;
        QStringList collections;
        for (const Clip& clip : clips)
            for (const QString& name : clip.allGroups())
                if (!collections.contains(name)) collections.append(name);
        db.setCollections(collections);
        db.setClips(std::move(clips));
        window.db = &db;
        model = new DashboardInputsModel(window, db, marketplace);
        page = new ZindlePerformanceDashboard(model->inputs(), {}, std::nullopt);
        QObject::connect(model, &DashboardInputsModel::inputsChanged, page, &ZindlePerformanceDashboard::setInputs);
        QObject::connect(model, &DashboardInputsModel::inputsChanged, [this] { ++published; });
        page->resize(1200, 1400);
        page->show();
        settle();
    }

    // Lets the background counts land and the page paint.
    void settle() {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 3000 && model->inputs().duplicateShortcutCount == 0) QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

Profile& profile() {
    static Profile* p = new Profile;   // lives until the process ends, like the window's stores
    return *p;
}

// On the trigger road: one counter step, the inputs re-read, the label texts
// set and the changed labels repainted.
void recordMetricAndScorecardUpdate(benchmark::State& state) {
    Profile& p = profile();
    UsageMetrics metrics(p.window);
    for (auto _ : state) {
        metrics.recordMetric(UsageMetrics::shortcutsUsed, 1);
        QCoreApplication::processEvents();   // the changed labels repaint
    }
    state.counters["shortcutsUsed"] = double(p.model->inputs().shortcutsUsed);
}
BENCHMARK(recordMetricAndScorecardUpdate)->Unit(benchmark::kMicrosecond);

// A store change to the new duplicate counts on the page: the main thread's
// share (the signal handler) and the whole wait for the background result.
void duplicateCountsAfterAStoreChange(benchmark::State& state) {
    Profile& p = profile();
    double mainThreadMs = 0;
    for (auto _ : state) {
        const int before = p.published;
        QElapsedTimer clock;
        clock.start();
        emit p.db.clipsChanged();
        mainThreadMs += clock.nsecsElapsed() / 1e6;
        // The handler publishes the plain counts at once, the duplicates when they land.
        while (p.published < before + 2) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["mainThreadMs"] = benchmark::Counter(mainThreadMs, benchmark::Counter::kAvgIterations);
    state.counters["duplicateShortcuts"] = double(p.model->inputs().duplicateShortcutCount);
}
BENCHMARK(duplicateCountsAfterAStoreChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The two searches alone, on one thread, for comparison with the wait above.
void duplicateShortcutSearch(benchmark::State& state) {
    Profile& p = profile();
    for (auto _ : state) benchmark::DoNotOptimize(findDuplicateShortcuts(p.db.clips()));
}
BENCHMARK(duplicateShortcutSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

void duplicateCollectionSearch(benchmark::State& state) {
    Profile& p = profile();
    for (auto _ : state)
        benchmark::DoNotOptimize(findDuplicateCollections(p.db.collections(), p.db.clips(), p.db.collectionRecords()));
}
BENCHMARK(duplicateCollectionSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

// The User guide built, shown and painted once, as on a visit to its section.
void firstShowOfTheUserGuide(benchmark::State& state) {
    profile();
    for (auto _ : state) {
        HelpGuideView page(HelpGuideView::Callbacks{});
        page.resize(1100, 800);
        page.show();
        page.repaint();
        state.PauseTiming();
        page.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(firstShowOfTheUserGuide)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    return nubo::bench::runBenchmarks<QApplication>(argc, argv);
}
