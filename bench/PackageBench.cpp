// links: nubo_marketplace
// Shortcut packages and the marketplace at scale: packaging 1,000 shortcuts
// with 1 GB of media (against cp of the same files, with peak RSS), importing
// that package into a 100,000-shortcut profile (the main-thread merge), the
// marketplace page's refresh over 100,000 shortcuts and 1,000 collections,
// and the GIF pack's rendering.
#include "core/DB.h"
#include "core/Defaults.h"
#include "marketplace/MarketplaceGIF.h"
#include "marketplace/MarketplaceModel.h"
#include "marketplace/MarketplaceStarterPacks.h"
#include "marketplace/MarketplaceStore.h"
#include "marketplace/WexaShortcutShare.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "marketplace/ShortcutSharing.h"
#include "support/GeneratedShortcuts.h"
#include "ui/FileChooser.h"
#include "ui/ShareMenu.h"
#include "support/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <sys/resource.h>

using namespace nubo;

namespace {

constexpr int shortcutCount = 1000;
constexpr qint64 mediaBytes = qint64(1) << 20;   // per shortcut: 1 GB in all

// The 1,000 files all hold the same block, filled once in memory. The clips keep only paths into
// `folder`, which is deleted with this struct, so it must outlive every use of the clips.
struct Media {
    QTemporaryDir folder;
    QList<Clip> clips;
    Media() {
        QByteArray block(int(mediaBytes), '\0');
        // The product wraps at 32 bits, and the shift and cast keep its bits 13 to 20. For i = 1
        // it is 0x9E3779B1, shifted 0x4F1BB, so the byte is 0xBB.
        for (int i = 0; i < block.size(); ++i) block[i] = char((i * 2654435761u) >> 13);   // does not compress
        for (int i = 0; i < shortcutCount; ++i) {
            const QString path = QDir(folder.path()).filePath(QStringLiteral("m%1.png").arg(i));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(block);
            clips.append(Clip{.key = QStringLiteral("/pkg%1").arg(i), .name = QStringLiteral("P%1").arg(i),
                              .text = QStringLiteral("t"), .files = {path}});
        }
    }
};

// Built at the first call and kept until the process exits, so the files are written once however
// many benchmarks use them.
Media& media() {
    static Media shared;
    return shared;
}

// Linux gives `ru_maxrss` in kilobytes, so 524,288 becomes 512. It is the high-water mark of the
// whole process and never falls, so it also holds the peak of whatever ran earlier.
long peakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void BM_PackageThousandShortcutsWithOneGigabyte(benchmark::State& state) {
    QTemporaryDir packages;
    QString zip;
    for (auto _ : state) {
        const auto result = WexaShortcutShare::makeArchive(media().clips, QStringLiteral("bench"), packages.path());
        if (!result) state.SkipWithError("packaging failed");
        else zip = *result;
        // Deleting the archive is kept off the clock, and it leaves room on the disk for the next
        // pass.
        state.PauseTiming();
        QFile::remove(zip);
        state.ResumeTiming();
    }
    state.counters["peakRssMB"] = double(peakRssMegabytes());
}
BENCHMARK(BM_PackageThousandShortcutsWithOneGigabyte)->Unit(benchmark::kMillisecond)->Iterations(2);

// The work of cp happens in a child process, so it shows in the elapsed time and not in this
// process's CPU time. Listing the files, starting cp and removing the copies when `target` goes
// out of scope are timed too.
void BM_CopyTheSameFilesWithCp(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir target;
        QStringList arguments = QDir(media().folder.path()).entryList(QDir::Files);
        // entryList gives bare names, which cp would look for in the current directory.
        for (QString& name : arguments) name = QDir(media().folder.path()).filePath(name);
        // The target goes last, where cp expects the destination directory.
        arguments.append(target.path());
        QProcess::execute(QStringLiteral("cp"), arguments);
    }
}
BENCHMARK(BM_CopyTheSameFilesWithCp)->Unit(benchmark::kMillisecond)->Iterations(2);

struct NoMenu : ShareMenu {
    void share(const QString&) override {}
};
// Answers at once with an empty path, so no dialog can hold up the run.
struct NoFiles : FileChooser {
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
};

void BM_ImportIntoALargeProfile(benchmark::State& state) {
    QTemporaryDir packages;
    const auto zip = WexaShortcutShare::makeArchive(media().clips, QStringLiteral("bench"), packages.path());
    QTemporaryDir folder;
    Defaults defaults;
    DB db(defaults, folder.path());
    ShortcutSelection selection(db);
    NoMenu menu;
    NoFiles files;
    ShortcutSharing sharing({db, selection, menu, files, [](const QString&) {}, {}});
    const QList<Clip> profile = bench::generatedShortcuts();
    int changes = 0;
    // Counts how often the import makes the store announce new clips.
    QObject::connect(&db, &DB::clipsChanged, [&] { ++changes; });
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the profile back without the packaged shortcuts, so each pass imports into the same
        // list.
        db.setClips(profile);
        // Must follow setClips, whose own signal would otherwise be counted. The counter reported
        // at the end is therefore that of the last pass alone.
        changes = 0;
        state.ResumeTiming();
        QEventLoop loop;
        // The callback has to come once exec is running: a quit before that is forgotten, and the
        // loop would wait for good.
        sharing.importPackage(*zip, [&] { loop.quit(); });
        loop.exec();
    }
    state.counters["shortcuts"] = double(db.clips().size());
    state.counters["storeChanges"] = changes;
    QFile::remove(*zip);
}
BENCHMARK(BM_ImportIntoALargeProfile)->Unit(benchmark::kMillisecond)->Iterations(2);

// A store as the application has it: encoding and writing on its background queue.
struct LoadedStore {
    // Declared before `db`, so the folder exists when the store opens its path and is removed only
    // after the store is gone.
    QTemporaryDir folder;
    Defaults defaults;
    DB db{defaults, folder.path(), DB::Loading::Background};
    LoadedStore() {
        while (!db.isLoaded()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    void settle() {
        db.flush();   // the background write is not the main thread's work
        // Delivers what is already queued for the main thread, so that it does not run inside the
        // next timed stretch.
        QCoreApplication::processEvents();
    }
};

void BM_MainThreadMergeIntoALargeProfile(benchmark::State& state) {
    // The main thread's share of an import: the merge prepared in the background is applied.
    LoadedStore store;
    const QList<Clip> profile = bench::generatedShortcuts();
    ShortcutSelection selection(store.db);
    NoMenu menu;
    NoFiles files;
    ShortcutSharing sharing({store.db, selection, menu, files, [](const QString&) {}, {}});
    for (auto _ : state) {
        state.PauseTiming();
        store.db.setClips(profile);
        store.settle();
        // Worked out afresh in each pass, because mergeImported takes it by move, and only after
        // setClips, because it is built from the store's present clips and collections.
        auto merge = ShortcutSharing::prepareMerge(media().clips, store.db.clips(), store.db.collections());
        state.ResumeTiming();
        sharing.mergeImported(std::move(merge));
        state.PauseTiming();
        store.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainThreadMergeIntoALargeProfile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MergeWorkedOutInTheBackground(benchmark::State& state) {
    // The import's merge as its background task does it, for comparison.
    const QList<Clip> profile = bench::generatedShortcuts();
    for (auto _ : state)
        benchmark::DoNotOptimize(ShortcutSharing::prepareMerge(media().clips, profile, {QStringLiteral("Personal")}));
}
BENCHMARK(BM_MergeWorkedOutInTheBackground)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StoreChangeAloneForComparison(benchmark::State& state) {
    // What replacing the list of 101,000 shortcuts costs the store's main thread.
    LoadedStore store;
    QList<Clip> grown = bench::generatedShortcuts();
    // 100,000 generated shortcuts and the 1,000 with media.
    grown.append(media().clips);
    for (auto _ : state) {
        state.PauseTiming();
        store.db.setClips(bench::generatedShortcuts());
        store.settle();
        QList<Clip> copy = grown;
        // A QList copy shares its data with `grown` until one of them is changed. Detaching while
        // the clock is paused gives the store a list of its own, so copying the elements is not
        // timed as part of the change.
        copy.detach();
        state.ResumeTiming();
        store.db.setClips(std::move(copy));
        state.PauseTiming();
        store.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreChangeAloneForComparison)->Unit(benchmark::kMillisecond)->Iterations(5);

struct MarketplaceLibrary {
    LoadedStore store;
    MarketplaceStore listings;
    MarketplaceLibrary() {
        QStringList collections;
        for (int i = 0; i < 1000; ++i) collections.append(QStringLiteral("Collection %1").arg(i));
        store.db.setCollections(collections);
        QList<Clip> clips = bench::generatedShortcuts();
        // Deals the shortcuts out in turn: number 2,345 goes to "Collection 345", and 100,000
        // shortcuts give each collection 100.
        for (qsizetype i = 0; i < clips.size(); ++i) clips[i].group = collections[i % 1000];
        store.db.setClips(clips);
        store.settle();
        for (int i = 0; i < 50; ++i) listings.add(MarketplaceListing{.title = QStringLiteral("Listing %1").arg(i)});
    }
};

void BM_MarketplacePageRefresh(benchmark::State& state) {
    // The main thread's share of one change of the stores: the count starts in
    // the background, its result is applied and the visible lists are read.
    MarketplaceLibrary library;
    MarketplaceModel model(library.store.db, library.listings);
    qsizetype eligible = 0;
    for (auto _ : state) {
        // Announces a change without making one, so every pass counts the same data.
        emit library.store.db.clipsChanged();
        state.PauseTiming();
        // Waits off the clock for the count to end. Without this, processEvents could run before
        // the result arrives, and the lists read below would be those from before the count.
        QThreadPool::globalInstance()->waitForDone();
        state.ResumeTiming();
        QCoreApplication::processEvents();   // applies the count
        benchmark::DoNotOptimize(model.visiblePacks());
        benchmark::DoNotOptimize(model.visibleListings());
        eligible = model.eligibleCollections().size();
    }
    state.counters["eligible"] = double(eligible);
}
BENCHMARK(BM_MarketplacePageRefresh)->Unit(benchmark::kMillisecond)->Iterations(10);

// Calls the count directly on this thread, with no model, events or thread pool in the figure.
void BM_MarketplaceCountInTheBackground(benchmark::State& state) {
    MarketplaceLibrary library;
    for (auto _ : state)
        benchmark::DoNotOptimize(MarketplaceModel::countShelf(library.store.db.clips(), library.store.db.collections()));
}
BENCHMARK(BM_MarketplaceCountInTheBackground)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_GifPackRendering(benchmark::State& state) {
    for (auto _ : state) {
        // A new folder for each pass, so no GIF is written over an earlier one. Making and
        // removing it is within the measured time.
        QTemporaryDir folder;
        for (const auto& row : MarketplaceStarterPacks::gifs())
            if (!createMarketplaceGIF(row.emoji, QDir(folder.path()).filePath(row.shortcut + ".gif")))
                state.SkipWithError("GIF failed");
    }
}
BENCHMARK(BM_GifPackRendering)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QApplication>(argc, argv); }
