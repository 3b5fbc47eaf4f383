// links: nubo_collections
// The Collections page over a large profile: 100,000 shortcuts and 100,000
// records in 500 collections, 5 % repeated codes and 10 pairs of identical
// collections. Runs offscreen with its own application object.
#include "collections/CollectionContent.h"
#include "collections/CollectionContentPane.h"
#include "collections/CollectionLibraryPage.h"
#include "collections/CollectionsSidebar.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "support/BenchmarkMain.h"
#include "support/StallMeter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

using namespace nubo;

constexpr int collectionCount = 500;
constexpr int perCollection = 200;
constexpr int identicalPairs = 10;

QString collectionName(int i) { return QStringLiteral("Collection %1").arg(i); }

struct Profile {
    QStringList collections;
    QList<Clip> clips;
    QList<CollectionRecord> records;
};

// The first 2 × identicalPairs collections come in pairs with the same items;
// one shortcut in twenty reuses the code of an earlier one.
const Profile& profile() {
    static const Profile p = [] {
        Profile made;
        for (int c = 0; c < collectionCount; ++c) made.collections.append(collectionName(c));
        for (int c = 0; c < collectionCount; ++c) {
            const int source = c < 2 * identicalPairs ? c - c % 2 : c;
            for (int i = 0; i < perCollection; ++i) {
                const int n = source * perCollection + i;
                const bool repeated = c >= 2 * identicalPairs && i % 20 == 0;
                made.clips.append(Clip{.key = QStringLiteral("/code%1").arg(repeated ? n - 7 * perCollection : n),
                                       .name = QStringLiteral("Shortcut %1 of %2").arg(i).arg(source),
                                       .text = QStringLiteral("Expansion text number %1 with some words").arg(n),
                                       .group = collectionName(c)});
                made.records.append(CollectionRecord{
                    .collection = collectionName(c),
                    .name = QStringLiteral("Record %1 of %2").arg(i).arg(source),
                    .alias = QStringLiteral("r%1").arg(n),
                    .values = {{"Email", QStringLiteral("person%1@example.com").arg(n)}, {"City", "Oslo"}}});
            }
        }
        return made;
    }();
    return p;
}

CollectionContentRequest request(const QString& query = {}) {
    CollectionContentRequest r;
    r.clips = profile().clips;
    r.records = profile().records;
    r.collections = profile().collections;
    r.query = query;
    r.currentCollection = QStringLiteral("All collections");
    for (const QString& name : profile().collections) r.categoryByLowerName.insert(name.toLower(), "Utilities");
    return r;
}

// Everything a store change costs in the background: sorting, search texts, both duplicate searches.
void fullRefresh(benchmark::State& state) {
    const CollectionContentRequest r = request();
    qsizetype groups = 0;
    for (auto _ : state) {
        const CollectionContentResult result = computeCollectionContent(r);
        groups = result.duplicates->collectionGroups.size() + result.duplicates->shortcutGroups.size();
        benchmark::DoNotOptimize(groups);
    }
    state.SetLabel(QStringLiteral("%1 duplicate groups").arg(groups).toStdString());
}
BENCHMARK(fullRefresh)->Unit(benchmark::kMillisecond)->Iterations(3);

void duplicateSearchesAlone(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(findDuplicateShortcuts(profile().clips).size());
        benchmark::DoNotOptimize(findDuplicateCollections(profile().collections, profile().clips, profile().records).size());
    }
}
BENCHMARK(duplicateSearchesAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

// A search keystroke once the data's index and duplicates are cached.
void keystrokeRefresh(benchmark::State& state) {
    const CollectionContentResult first = computeCollectionContent(request());
    const char* queries[] = {"s", "shortcut 1", "person12", "nothing matches"};
    CollectionContentRequest r = request(QString::fromUtf8(queries[state.range(0)]));
    r.index = first.index;
    r.duplicates = first.duplicates;
    qsizetype shown = 0;
    for (auto _ : state) {
        const CollectionContentResult result = computeCollectionContent(r);
        shown = result.shortcuts.size() + result.records.size();
        benchmark::DoNotOptimize(shown);
    }
    state.SetLabel(QStringLiteral("\"%1\": %2 rows").arg(queries[state.range(0)]).arg(shown).toStdString());
}
BENCHMARK(keystrokeRefresh)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

struct Page {
    QTemporaryDir temp;
    Defaults defaults;
    std::unique_ptr<DB> db;
    std::unique_ptr<CollectionLibraryPage> page;

    explicit Page(int collections = collectionCount) {
        // As the application has it: encoding and writing on the store's background queue.
        db = std::make_unique<DB>(defaults, temp.path(), DB::Loading::Background);
        while (!db->isLoaded()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QStringList names = profile().collections.mid(0, collections);
        for (int i = collectionCount; i < collections; ++i) names.append(collectionName(i));
        db->setCollections(names);
        db->setCollectionDefinitions({});
        db->setCollectionRecords(profile().records);
        db->setClips(profile().clips);
        page = std::make_unique<CollectionLibraryPage>(*db, defaults, CollectionLibraryCallbacks{});
        page->resize(1200, 900);
        page->show();
        settle();
    }
    void settle() const {
        while (page->workspace().collectionLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
};

// Main-thread time of one refresh: copying the inputs, then applying a
// finished result with the repaint it causes. With 0 the page's rows stay the
// same (a change elsewhere in the library); with 1 every refresh shows other rows.
void mainThreadPerRefresh(benchmark::State& state) {
    Page p;
    CollectionLibraryWorkspace& w = p.page->workspace();
    const CollectionContentResult results[] = {computeCollectionContent(request()),
                                               computeCollectionContent(request(QStringLiteral("shortcut 1")))};
    int turn = 0;
    w.setRefreshRunner([&](CollectionContentRequest) {
        return QtFuture::makeReadyFuture(results[state.range(0) == 1 ? ++turn % 2 : 0]);
    });
    QElapsedTimer clock;
    qint64 starting = 0, applying = 0;
    for (auto _ : state) {
        clock.start();
        w.refreshCollectionContent();
        starting += clock.nsecsElapsed();
        clock.start();
        while (w.collectionLoading()) QCoreApplication::processEvents();
        QCoreApplication::processEvents();   // the repaint the change asked for
        applying += clock.nsecsElapsed();
    }
    const double n = double(state.iterations()) * 1e6;
    state.counters["start_ms"] = double(starting) / n;
    state.counters["apply_ms"] = double(applying) / n;
}
BENCHMARK(mainThreadPerRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// From a search keystroke to the lists on screen, through the real background task.
void keystrokeToAppliedLists(benchmark::State& state) {
    Page p;
    CollectionLibraryWorkspace& w = p.page->workspace();
    int i = 0;
    for (auto _ : state) {
        w.setQuery(QStringLiteral("shortcut %1").arg(++i % 10));
        p.settle();
    }
}
BENCHMARK(keystrokeToAppliedLists)->Unit(benchmark::kMillisecond);

void sidebarRepaint(benchmark::State& state) {
    Page p(1000);
    QListView* list = p.page->sidebar()->collectionList();
    QPixmap canvas(list->viewport()->size());
    for (auto _ : state) list->viewport()->render(&canvas);
    state.SetLabel(QStringLiteral("%1 collections").arg(list->model()->rowCount()).toStdString());
}
BENCHMARK(sidebarRepaint)->Unit(benchmark::kMillisecond);

// One paint of the page's row list (a page of shortcuts), with nothing else running.
void rowListRepaint(benchmark::State& state) {
    Page p;
    QListView* list = p.page->contentPane()->rowList();
    QPixmap canvas(list->viewport()->size());
    for (auto _ : state) list->viewport()->render(&canvas);
    state.SetLabel(QStringLiteral("%1 rows").arg(list->model()->rowCount()).toStdString());
}
BENCHMARK(rowListRepaint)->Unit(benchmark::kMillisecond);

// Switching pages with three attachments on every row: the rows are rebuilt and drawn.
void pageSwitch(benchmark::State& state) {
    QTemporaryDir images;
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QStringList files;
    for (int i = 0; i < 150; ++i) {
        files.append(images.filePath(QStringLiteral("image%1.png").arg(i)));
        image.save(files.last());
    }
    Page p;
    QList<Clip> clips = profile().clips;
    for (int i = 0; i < 100; ++i) clips[i].files = files.mid((i % 50) * 3, 3);
    p.db->setClips(clips);
    p.settle();
    CollectionLibraryWorkspace& w = p.page->workspace();
    QListView* list = p.page->contentPane()->rowList();
    QPixmap canvas(list->viewport()->size());
    int page = 0;
    for (auto _ : state) {
        w.setCollectionPage(page = 1 - page);
        list->viewport()->render(&canvas);
    }
}
BENCHMARK(pageSwitch)->Unit(benchmark::kMillisecond);

// The rename: the call's share of the main thread, and until every file it changed is written.
void renameOverAllShortcuts(benchmark::State& state) {
    Page p;
    p.db->flush();
    CollectionLibraryWorkspace& w = p.page->workspace();
    QElapsedTimer clock;
    qint64 mainThread = 0;
    int i = 0;
    for (auto _ : state) {
        const QString from = i % 2 ? QStringLiteral("Renamed") : collectionName(0);
        clock.start();
        w.renameCollection(from, i++ % 2 ? collectionName(0) : QStringLiteral("Renamed"));
        mainThread += clock.nsecsElapsed();
        while (w.renaming()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        p.db->flush();
    }
    state.counters["main_thread_ms"] = double(mainThread) / 1e6 / double(state.iterations());
}
BENCHMARK(renameOverAllShortcuts)->Unit(benchmark::kMillisecond)->Iterations(4);

// Turns the event loop until `done`, with the meter ticking.
template <typename Done>
void runUntil(bench::StallMeter& meter, Done done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    meter.sample();
}

// Until the page shows the refreshed lists and every file written since `since` landed.
void settleAndWrite(Page& p, bench::StallMeter& meter, FileQueue::Mark since) {
    bool written = false;
    p.db->whenWritten(since, p.page.get(), [&](const QString&) { written = true; });
    runUntil(meter, [&] { return written && !p.page->workspace().collectionLoading(); });
}

// The longest main-thread stall of a rename, from the click until the page
// shows the new name and the files are written.
void renameStall(benchmark::State& state) {
    Page p;
    p.db->flush();
    CollectionLibraryWorkspace& w = p.page->workspace();
    qint64 longest = 0;
    int i = 0;
    for (auto _ : state) {
        const QString from = i % 2 ? QStringLiteral("Renamed") : collectionName(0);
        const QString to = i++ % 2 ? collectionName(0) : QStringLiteral("Renamed");
        bench::StallMeter meter;
        const FileQueue::Mark since = p.db->writeMark();
        w.renameCollection(from, to);
        meter.sample();
        runUntil(meter, [&] { return !w.renaming(); });
        settleAndWrite(p, meter, since);
        longest = std::max(longest, meter.longestMs());
    }
    state.counters["longest_stall_ms"] = double(longest);
}
BENCHMARK(renameStall)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

// The longest stall of the page's refresh after a change elsewhere in the
// library (one shortcut edited), at 1,000 collections.
void refreshStall(benchmark::State& state) {
    Page p(1000);
    p.db->flush();
    QList<Clip> clips = p.db->clips();
    qint64 longest = 0;
    int i = 0;
    for (auto _ : state) {
        clips[0].text = QStringLiteral("Edited %1").arg(++i);
        bench::StallMeter meter;
        const FileQueue::Mark since = p.db->writeMark();
        p.db->setClips(clips);
        meter.sample();
        settleAndWrite(p, meter, since);
        longest = std::max(longest, meter.longestMs());
    }
    state.counters["longest_stall_ms"] = double(longest);
}
BENCHMARK(refreshStall)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QApplication>(argc, argv); }
