// links: nubo_shortcuts nubo_core
// Bulk rename of 1,000 selected shortcuts in a profile of 100,000: the rule and
// both checks, storing the new codes and names, and the one write of
// "clips.json" that follows, timed until it is on disk.
#include "core/DB.h"
#include "core/Defaults.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "shortcuts/sheets/BulkRenameModel.h"
#include "shortcuts/sheets/ShortcutSheetsHost.h"
#include "support/BenchmarkMain.h"
#include "support/GeneratedShortcuts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

namespace {

using namespace nubo;

constexpr int selected = 1000;

void waitForWrites(DB& db, FileQueue::Mark since) {
    // The answer may come at once, before the loop runs.
    QEventLoop loop;
    bool done = false;
    db.whenWritten(since, &loop, [&](const QString&) {
        done = true;
        loop.quit();
    });
    if (!done) loop.exec();
}

void bulkRename(benchmark::State& state) {
    QTemporaryDir folder;
    Defaults defaults;
    DB db(defaults, folder.path(), DB::Loading::Blocking);
    const FileQueue::Mark loaded = db.writeMark();
    db.setClips(bench::generatedShortcuts());
    waitForWrites(db, loaded);
    ShortcutSelection selection(db);
    selection.toggleMode();
    // Every hundredth shortcut, so the selection spans the whole list.
    for (int i = 0; i < selected; ++i) selection.toggleSelection(db.clips()[i * (db.clips().size() / selected)]);
    ShortcutSheetsHost host(db, selection);

    quint64 writes = 0;
    int round = 0;
    for (auto _ : state) {
        // Adding a prefix and taking it away again keeps the codes from growing.
        BulkRenameModel model(selection.selectedClips(), db.clips());
        model.setMode(round % 2 == 0 ? QStringLiteral("Add prefix") : QStringLiteral("Replace prefix"));
        model.setFindText(QStringLiteral("r-"));
        const auto result = model.apply();
        if (!result || result->size() != selected) {
            state.SkipWithError(model.error().toStdString().c_str());
            break;
        }
        const FileQueue::Mark before = db.writeMark();
        host.applyRename(*result);
        writes += db.writeMark() - before;
        waitForWrites(db, before);
        // The selection ends with the rename; the next round selects the same shortcuts again.
        state.PauseTiming();
        selection.toggleMode();
        for (int i = 0; i < selected; ++i) selection.toggleSelection(db.clips()[i * (db.clips().size() / selected)]);
        ++round;
        state.ResumeTiming();
    }
    state.counters["writes per rename"] = double(writes) / double(std::max<int64_t>(1, state.iterations()));
    state.SetLabel(QStringLiteral("%1 of %2 shortcuts").arg(selected).arg(db.clips().size()).toStdString());
}
BENCHMARK(bulkRename)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QCoreApplication>(argc, argv); }
