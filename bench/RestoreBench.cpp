// links: nubo_transfer nubo_collections
// Restoring a backup of 100,000 shortcuts and 200,000 collections into a
// profile whose Collections page is open: the longest main-thread stall from
// the start of the restore until the page shows it and the files are written.
#include "collections/CollectionLibraryPage.h"
#include "collections/CollectionLibraryWorkspace.h"
#include "core/ClipArrayWriter.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "support/BenchmarkMain.h"
#include "support/GeneratedShortcuts.h"
#include "support/StallMeter.h"
#include "transfer/ProfileBackup.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>

using namespace nubo;

namespace {

constexpr int collectionCount = 200'000;

// A backup archive made by the application's own export of a profile folder.
QString makeBackup(const QTemporaryDir& temp) {
    const QString profile = temp.filePath(QStringLiteral("source/Profile"));
    QDir().mkpath(profile);
    QFile clips(QDir(profile).filePath(DB::clipsFile));
    clips.open(QIODevice::WriteOnly);
    clips.write(encodeClipArray(bench::generatedShortcuts()));
    // Closed before the archive is made: QFile buffers its writes, and writeArchive is given only
    // the folder's path.
    clips.close();
    QStringList names;
    // The names run from "Collection 0" to "Collection 199999", all different, so merging equal
    // names can't lower the count checked at the end.
    for (int i = 0; i < collectionCount; ++i) names << QStringLiteral("Collection %1").arg(i);
    QFile collections(QDir(profile).filePath(DB::collectionsFile));
    collections.open(QIODevice::WriteOnly);
    collections.write(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
    collections.close();
    const QString zip = temp.filePath(QStringLiteral("backup.zip"));
    // An empty path stands for failure; restoreStall tests for it and skips the benchmark.
    if (!ProfileBackup::writeArchive(profile, zip)) return {};
    return zip;
}

void restoreStall(benchmark::State& state) {
    // Declared first, so it is destroyed last: the page and the backup go before the store, and
    // the folder with the store's files goes after all of them.
    QTemporaryDir temp;
    const QString zip = makeBackup(temp);
    if (zip.isEmpty()) return state.SkipWithError("no archive");
    Defaults defaults(temp.filePath(QStringLiteral("defaults.json")));
    DB db(defaults, temp.filePath(QStringLiteral("data")), DB::Loading::Background);
    while (!db.isLoaded()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    CollectionLibraryPage page(db, defaults, CollectionLibraryCallbacks{});
    page.resize(1200, 900);
    page.show();
    QString notice;
    int progressReports = 0;
    ProfileBackup backup(db, [&](const QString& text) { notice = text; });
    QObject::connect(&backup, &ProfileBackup::progress, [&] { ++progressReports; });
    qint64 longest = 0;
    for (auto _ : state) {
        bench::StallMeter meter;
        // Taken before the import starts, so the wait in the callback also covers writes queued
        // during the import.
        const FileQueue::Mark since = db.writeMark();
        bool written = false;
        backup.importProfileBackup(zip, [&](bool) {
            db.whenWritten(since, &page, [&](const QString&) { written = true; });
        });
        meter.sample();
        // Both conditions are needed, as the files and the page's list can finish in either order.
        // The 5 ms limit doesn't interrupt a running handler, so a long one still blocks this
        // thread in full.
        while (!written || page.workspace().collectionLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        meter.sample();
        longest = std::max(longest, meter.longestMs());
    }
    // A lower bound, since the store isn't emptied between the runs and may hold other collections
    // too.
    if (db.collections().size() < collectionCount) state.SkipWithError("collections missing");
    state.counters["longest_stall_ms"] = double(longest);
    // The sum over all three runs, as the counter is never reset; the stall above is the worst
    // single one.
    state.counters["progress_reports"] = progressReports;
    state.SetLabel(notice.left(60).toStdString());
}
// Real time, because CPU time of the main thread would leave out the waiting for background work.
BENCHMARK(restoreStall)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

// The page is a widget, so it needs a QApplication, not just a QCoreApplication.
int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QApplication>(argc, argv); }
