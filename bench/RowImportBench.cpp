// links: nubo_transfer
// Importing 10,000 pasted or CSV rows into a profile that already holds
// 100,000 shortcuts, downloads off: the time from the start of the import to
// its summary, with the profile written as the import writes it.
#include "core/DB.h"
#include "core/Defaults.h"
#include "support/GeneratedShortcuts.h"
#include "transfer/RowImport.h"
#include "support/BenchmarkMain.h"
#include "support/StallMeter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>

using namespace nubo;

namespace {

constexpr int rowCount = 10'000;

QList<QStringList> rows() {
    QList<QStringList> list;
    list.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i)
        list.append({QStringLiteral("imported%1").arg(i),
                     QStringLiteral("Thank you for your order %1, it ships tomorrow.").arg(i),
                     QStringLiteral("Imported row %1").arg(i), i % 2 ? QStringLiteral("Work") : QStringLiteral("Sales")});
    return list;
}

void BM_ImportTenThousandRowsIntoALargeProfile(benchmark::State& state) {
    QTemporaryDir folder;
    Defaults defaults;
    DB db(defaults, folder.path());
    const QList<Clip> profile = bench::generatedShortcuts();
    const QList<QStringList> input = rows();
    QString notice;
    RowImport import(db, [&](const QString& text) { notice = text; });
    for (auto _ : state) {
        state.PauseTiming();
        db.setClips(profile);
        state.ResumeTiming();
        QEventLoop loop;
        bool finished = false;
        import.importRowsAndDownload(input, false, {}, [&] {
            finished = true;
            loop.quit();
        });
        if (!finished) loop.exec();
    }
    if (db.clips().size() != profile.size() + rowCount) state.SkipWithError("rows missing");
    state.SetLabel(notice.toStdString());
}
BENCHMARK(BM_ImportTenThousandRowsIntoALargeProfile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same import with the store as the application runs it (files encoded and
// written in the background): the longest main-thread stall until the summary
// is shown and the merged list is written.
void BM_ImportStallInALargeProfile(benchmark::State& state) {
    QTemporaryDir folder;
    Defaults defaults;
    DB db(defaults, folder.path(), DB::Loading::Background);
    while (!db.isLoaded()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const QList<Clip> profile = bench::generatedShortcuts();
    const QList<QStringList> input = rows();
    QString notice;
    RowImport import(db, [&](const QString& text) { notice = text; });
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        db.setClips(profile);
        db.flush();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        bench::StallMeter meter;
        const FileQueue::Mark since = db.writeMark();
        bool finished = false, written = false;
        import.importRowsAndDownload(input, false, {}, [&] {
            finished = true;
            db.whenWritten(since, &import, [&](const QString&) { written = true; });
        });
        meter.sample();
        while (!finished || !written) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        meter.sample();
        longest = std::max(longest, meter.longestMs());
    }
    if (db.clips().size() != profile.size() + rowCount) state.SkipWithError("rows missing");
    state.counters["longest_stall_ms"] = double(longest);
    state.SetLabel(notice.toStdString());
}
BENCHMARK(BM_ImportStallInALargeProfile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QCoreApplication>(argc, argv); }
