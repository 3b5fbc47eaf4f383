// links: nubo_picker
// The picker's incremental search over a large profile (100,000 shortcuts and
// 100,000 collection records): what one query keystroke costs the main thread,
// how soon the first five rows show, and that no single step holds the main
// thread long enough to stall typing or drawing.
#include "core/CollectionRecord.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "picker/ImageReference.h"
#include "picker/PickerSearch.h"
#include "picker/ShortcutTextIndex.h"
#include "support/GeneratedShortcuts.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

using namespace nubo;
using Clock = std::chrono::steady_clock;

// Times every event delivered to the search: each one is a scan step.
class TimingApp : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (receiver != watched)
            return QCoreApplication::notify(receiver, event);
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        const bool handled = QCoreApplication::notify(receiver, event);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        longestStep = std::max(longestStep, ms);
        longestStepCpu = std::max(longestStepCpu, threadCpuMs() - cpuStart);
        lastStep = ms;
        ++steps;
        return handled;
    }
    void resetSteps() {
        longestStep = 0;
        longestStepCpu = 0;
        lastStep = 0;
        steps = 0;
    }

    // CPU time of the main thread: on a shared machine a step's wall time
    // also counts the moments the scheduler gave the core to someone else.
    static double threadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    QObject* watched = nullptr;
    double longestStep = 0;
    double longestStepCpu = 0;
    double lastStep = 0;
    qint64 steps = 0;
};

TimingApp* app() { return static_cast<TimingApp*>(QCoreApplication::instance()); }

QList<CollectionRecord> generatedRecords() {
    const QStringList collections{"Customers", "Products", "Invoices", "Suppliers", "Contacts"};
    const QStringList cities{"Lyon", "Austin", "Pune", "Leeds", "Osaka", "Porto", "Quito"};
    const QStringList firms{"Acme", "Globex", "Initech", "Umbrella", "Hooli", "Vandelay", "Stark"};
    QRandomGenerator random(2002);
    QList<CollectionRecord> list;
    list.reserve(100'000);
    for (int i = 0; i < 100'000; ++i) {
        const QString firm = firms[random.bounded(firms.size())];
        CollectionRecord record{
            .collection = collections[random.bounded(collections.size())],
            .name = QStringLiteral("%1 branch %2").arg(firm).arg(i),
            .alias = QStringLiteral("%1%2").arg(firm.toLower()).arg(i),
            .values = {{"City", cities[random.bounded(cities.size())]},
                       {"Email", QStringLiteral("contact%1@%2.example").arg(i).arg(firm.toLower())},
                       {"Phone", QStringLiteral("+1 555 %1").arg(1000 + i % 9000)},
                       {"Zip", QString::number(10000 + random.bounded(89999))}}};
        if (i % 23 == 0)
            record.files = {QStringLiteral("/home/u/.local/share/Nubo/Attachments/r%1.jpg").arg(i)};
        list.append(std::move(record));
    }
    return list;
}

struct Fixture {
    QTemporaryDir folder;
    Defaults defaults;
    DB db{defaults, folder.path()};
    PickerSearch search{defaults};

    Fixture() {
        db.setClips(nubo::bench::generatedShortcuts());
        db.setCollectionRecords(generatedRecords());
        app()->watched = &search;
        // Build the key and text indexes once, as the first query after loading would.
        search.setValue("");
        search.restart(db);
        waitUntil([&] { return !search.isLoading() && search.textIndexReady(db); });
    }

    template <typename Done>
    void waitUntil(Done done) {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Typing "invoice" then "acme" letter by letter: for each keystroke the main
// thread runs the restart and the first scan step.
void BM_QueryKeystroke(benchmark::State& state) {
    Fixture& f = fixture();
    const QStringList queries{"i", "in", "inv", "invo", "invoi", "invoic", "invoice",
                              "a", "ac", "acm", "acme"};
    qsizetype next = 0;
    double worst = 0;
    app()->resetSteps();
    for (auto _ : state) {
        f.search.setValue(queries[next++ % queries.size()]);
        const auto start = Clock::now();
        f.search.restart(f.db);
        const double restartMs = msSince(start);
        const qint64 before = app()->steps;
        f.waitUntil([&] { return app()->steps > before || !f.search.isLoading(); });
        const double ms = restartMs + app()->lastStep;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_ms"] = worst;
    state.counters["longest_step_ms"] = app()->longestStep;
    state.counters["longest_step_cpu_ms"] = app()->longestStepCpu;
}
BENCHMARK(BM_QueryKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2200);

// Wall time from the keystroke until the first page (five rows) is complete.
void firstFive(benchmark::State& state, const QString& query) {
    Fixture& f = fixture();
    app()->resetSteps();
    double worst = 0;
    for (auto _ : state) {
        f.search.setValue(query);
        const auto start = Clock::now();
        f.search.restart(f.db);
        f.waitUntil([&] { return !f.search.isLoading(); });
        const double ms = msSince(start);
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["rows"] = double(f.search.results().size());
    state.counters["worst_ms"] = worst;
    state.counters["longest_step_ms"] = app()->longestStep;
    state.counters["longest_step_cpu_ms"] = app()->longestStepCpu;
}

void BM_FirstFiveShortcutQuery(benchmark::State& state) { firstFive(state, "invoice"); }
BENCHMARK(BM_FirstFiveShortcutQuery)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// A shortcut code typed in full: one match among the shortcuts, so the page
// fills only once every item has been examined.
void BM_FirstFiveSparseQuery(benchmark::State& state) { firstFive(state, "refund4242"); }
BENCHMARK(BM_FirstFiveSparseQuery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Rows that only records give: every shortcut is examined first.
void BM_FirstFiveRecordQuery(benchmark::State& state) { firstFive(state, "Globex branch"); }
BENCHMARK(BM_FirstFiveRecordQuery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A query that matches nothing, followed to the end.
void BM_ExhaustNoMatch(benchmark::State& state) {
    Fixture& f = fixture();
    app()->resetSteps();
    for (auto _ : state) {
        f.search.setValue("zqxj");
        const auto start = Clock::now();
        f.search.restart(f.db);
        f.waitUntil([&] { return f.search.isExhausted(); });
        state.SetIterationTime(msSince(start) / 1000.0);
    }
    state.counters["steps"] = double(app()->steps) / double(state.iterations());
    state.counters["longest_step_ms"] = app()->longestStep;
    state.counters["longest_step_cpu_ms"] = app()->longestStepCpu;
}
BENCHMARK(BM_ExhaustNoMatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The first query after the profile loads also builds the key index that
// record rows are checked against, on a worker thread.
void BM_ColdRecordQuery(benchmark::State& state) {
    Fixture& f = fixture();
    app()->resetSteps();
    double restartMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<Clip> clips = f.db.clips();
        clips.detach();
        f.db.setClips(std::move(clips));   // a new shortcut list: the index is stale
        state.ResumeTiming();
        f.search.setValue("Globex branch");
        const auto start = Clock::now();
        f.search.restart(f.db);
        restartMs = std::max(restartMs, msSince(start));
        f.waitUntil([&] { return !f.search.isLoading(); });
        state.SetIterationTime(msSince(start) / 1000.0);
    }
    state.counters["longest_step_ms"] = app()->longestStep;
    state.counters["longest_step_cpu_ms"] = app()->longestStepCpu;
    state.counters["restart_ms"] = restartMs;
}
BENCHMARK(BM_ColdRecordQuery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Folding a whole list into its text index, as the worker thread does once
// per shortcut list and once per record list.
void BM_TextIndexBuild(benchmark::State& state) {
    Fixture& f = fixture();
    qsizetype rows = 0;
    for (auto _ : state) {
        const ShortcutTextIndex clips(f.db.clips());
        const ShortcutTextIndex records(f.db.collectionRecords());
        rows = clips.size() + records.size();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_TextIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// While the image command is open the picker resolves "img-..." on every
// query change: two codes, one saved and one a prompt word.
void BM_ImageExpression(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(resolveImageExpression("invoice42-sunset", &f.db, f.defaults));
}
BENCHMARK(BM_ImageExpression)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    TimingApp application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
