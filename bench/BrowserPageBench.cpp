// links: nubo_browser_page nubo_web_linked
// The Browser page's busy moments: filtering 10,000 saved links as the
// bookmarks menu search is typed, filling that menu, rebuilding the tab strip
// of 200 tabs in 10 groups, and the magnifier's grab of a full-HD pane and
// its crop per drag event; and the memory with 30 visited tabs
// (run on a desktop: tests/support/with-desktop.sh).
#include "browser/WebViewHandle.h"
#include "browser/WexaBrowserTabs.h"
#include "browser/page/BrowserAddressBar.h"
#include "browser/page/BrowserMagnifierLens.h"
#include "browser/page/BrowserTabStrip.h"
#include "browser/page/BrowserWorkspace.h"
#include "browser/page/BrowserWorkspaceModel.h"
#include "browser/BrowserViews.h"
#include "browser/WebEngineModule.h"
#include "core/Defaults.h"
#include "support/BenchmarkMain.h"
#include "support/FakeHttpServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QDeadlineTimer>

using namespace nubo;

namespace {

// The remainders spread the links evenly: 200 to each numbered tag and 100 to each folder. Link
// 123, for example, gets tag23 and Folder 23.
QList<WexaSavedSite> tenThousandLinks() {
    QList<WexaSavedSite> links;
    for (int i = 0; i < 10000; ++i) {
        WexaSavedSite site;
        site.title = QStringLiteral("Saved page number %1").arg(i);
        site.url = QStringLiteral("https://site%1.example/path/page?id=%1").arg(i);
        site.tags = {QStringLiteral("tag%1").arg(i % 50), QStringLiteral("reading")};
        site.note = QStringLiteral("A note about page %1").arg(i);
        site.collection = QStringLiteral("Folder %1").arg(i % 100);
        links.append(site);
    }
    return links;
}

void BM_VisibleBookmarksSearchOfTenThousand(benchmark::State& state) {
    const auto links = tenThousandLinks();
    // Titles read "page number 99", so the phrase "page 99" stands only in the notes. As a
    // substring it occurs in those of 99, 990 to 999 and 9900 to 9999, which makes 111 links.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            BrowserWorkspaceModel::visibleBookmarks(links, BrowserWorkspaceModel::allCollections, "page 99"));
}
BENCHMARK(BM_VisibleBookmarksSearchOfTenThousand)->Unit(benchmark::kMillisecond);

void BM_BookmarksMenuOfTenThousand(benchmark::State& state) {
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    store.mergeImported(tenThousandLinks());
    BrowserWorkspaceModel model(store, defaults, false);
    BrowserAddressBar bar(model, {});
    QMenu menu;
    // The same menu is passed each time, so every round after the first calls this on a menu that
    // was filled before.
    for (auto _ : state) bar.fillBookmarksMenu(&menu);
}
BENCHMARK(BM_BookmarksMenuOfTenThousand)->Unit(benchmark::kMillisecond)->Iterations(5);

// Builds the tabs through the store's own calls. `defaults` must stay declared before `store`,
// which is constructed from it.
struct TwoHundredTabs {
    Defaults defaults;
    WexaBrowserTabs store{defaults};
    QStringList ids;
    TwoHundredTabs() {
        for (int i = 0; i < 200; ++i) {
            store.newTab(QStringLiteral("https://site%1.example/").arg(i));
            // Relies on newTab() leaving the new tab selected, since the group and the remembered
            // id both go by the selection. Tabs 0, 10, 20 and so on share a group, so tabs opened
            // one after the other fall in different groups.
            store.assignGroup(store.selectedID(), QStringLiteral("Group %1").arg(i % 10));
            ids << store.selectedID();
        }
    }
};

// The first build of the strip, every cell made.
void BM_TabStripFirstBuildOfTwoHundredTabsInTenGroups(benchmark::State& state) {
    TwoHundredTabs tabs;
    BrowserWorkspaceModel model(tabs.store, tabs.defaults, false);
    for (auto _ : state) {
        // The strip is also destroyed inside the round, so its teardown is part of the figure.
        BrowserTabStrip strip(model);
        benchmark::DoNotOptimize(strip.widget());
    }
    // No event loop runs here, so objects released with deleteLater() would stay queued. They are
    // cleared after the timing, while the model still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_TabStripFirstBuildOfTwoHundredTabsInTenGroups)->Unit(benchmark::kMillisecond)->Iterations(20);

// Selecting another tab: the store's change rebuilds the strip.
void BM_TabStripRebuildOnSelectWithTwoHundredTabsInTenGroups(benchmark::State& state) {
    TwoHundredTabs tabs;
    BrowserWorkspaceModel model(tabs.store, tabs.defaults, false);
    BrowserTabStrip strip(model);
    int next = 0;
    for (auto _ : state) {
        tabs.store.select(tabs.ids[next]);
        // 37 and 200 have no common factor, so all tabs come up before one repeats: 0, 37, 74,
        // 111, 148, 185, 22. Each step also lands in another group, as 37 leaves 7 when divided by
        // 10.
        next = (next + 37) % tabs.ids.size();
        // Flushed within the timing, so widgets that a rebuild hands to deleteLater() are paid for
        // in that round and do not gather over the run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_TabStripRebuildOnSelectWithTwoHundredTabsInTenGroups)->Unit(benchmark::kMillisecond)->Iterations(50);

// A web view handle with a plain widget and no web engine behind it: navigation does nothing, and
// snapshot() renders the widget, which need not be shown for that.
struct PaneView : WebViewHandle {
    QWidget pane;
    PaneView() { pane.resize(1920, 1080); }
    void back() override {}
    void forward() override {}
    void reload() override {}
    QImage snapshot() override { return pane.grab().toImage(); }
};

void BM_LensGrabOfFullHdPane(benchmark::State& state) {
    PaneView view;
    for (auto _ : state) benchmark::DoNotOptimize(view.snapshot());
}
BENCHMARK(BM_LensGrabOfFullHdPane)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LensCropPerDragEvent(benchmark::State& state) {
    PaneView view;
    const QImage snapshot = view.snapshot();
    double x = 0;
    for (auto _ : state) {
        // Moves the pointer 7 pixels per event. It climbs to 1904, the first multiple of 7 above
        // 1900, and then returns to 0, so it stays inside the 1920 pixel pane and passes close to
        // both edges.
        x = x > 1900 ? 0 : x + 7;
        const auto crop = BrowserMagnifierLens::cropRect(snapshot.size(), QSizeF(1920, 1080), {x, 540}, 115, 190, 2.5);
        // toAlignedRect() rounds outwards to whole pixels, so the copy holds the full crop.
        // Copying and scaling are both timed.
        benchmark::DoNotOptimize(snapshot.copy(crop->toAlignedRect()).scaled(115, 190));
    }
}
BENCHMARK(BM_LensCropPerDragEvent)->Unit(benchmark::kMicrosecond);

// Returns what follows `name` on the first line that starts with it, trimmed: a line "VmRSS:
// 2048 kB" gives "2048 kB". The result is empty when the file cannot be opened, as when the
// process has ended, or when no line matches.
QByteArray procField(qint64 pid, const QString& file, const QByteArray& name) {
    QFile status(QStringLiteral("/proc/%1/%2").arg(pid).arg(file));
    if (!status.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name)) return line.mid(name.size()).trimmed();
    return {};
}

// Keeps the first word, so "2048 kB" becomes 2048. An empty field becomes 0, and a process that
// vanished adds nothing to a sum.
qint64 kilobytes(qint64 pid, const QString& file, const QByteArray& name) {
    return procField(pid, file, name).split(' ').value(0).toLongLong();
}

// The proportional share of a process and every process below it (the web
// engine's helpers), so pages they share are counted once.
qint64 proportionalTreeKB(qint64 pid) {
    qint64 total = kilobytes(pid, QStringLiteral("smaps_rollup"), "Pss:");
    // Names that are not numbers convert to 0 and are passed over. Children are found by their
    // parent id, and each one scans /proc again for its own, so the call reaches every depth.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
        if (entry.toLongLong() > 0 && procField(entry.toLongLong(), QStringLiteral("status"), "PPid:").toLongLong() == pid)
            total += proportionalTreeKB(entry.toLongLong());
    return total;
}

void BM_ResidentMemoryWithThirtyVisitedTabs(benchmark::State& state) {
    nubo::test::FakeHttpServer server;
    server.handler = [](const nubo::test::RecordedRequest& request) {
        // Dropping the slash from the target turns "/7" into the title "Visited 7", the text the
        // loop below waits for.
        QByteArray body = "<html><head><title>Visited " + request.target.mid(1) + "</title></head><body>";
        for (int i = 0; i < 200; ++i) body += "<p>A paragraph of ordinary text on a visited page, number " + QByteArray::number(i) + ".</p>";
        return nubo::test::FakeResponse(200, body + "</body></html>", "text/html");
    };
    QTemporaryDir folder;
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    const auto views = webEngineModule()->browserViews(store, folder.path());
    BrowserWorkspace page(store, *views, defaults, false);
    page.resize(1400, 860);
    page.show();
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) {
            store.newTab(server.baseURL() + QStringLiteral("/%1").arg(i));
            const QString title = QStringLiteral("Visited %1").arg(i);
            // Each tab gets up to 20 seconds for its title to arrive. After that the loop goes on
            // to the next tab without reporting an error.
            const QDeadlineTimer deadline(20000);
            // No event loop is running yet, so events are processed by hand to let the page load
            // and its title reach the store.
            while (!(store.current() && store.current()->title == title) && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    state.counters["tabs"] = store.tabs().size();
    const qint64 self = QCoreApplication::applicationPid();
    // Read while the page and its views are alive. This figure covers the one process and counts
    // shared memory in full; the next covers the helpers too and divides shared memory among its
    // users, so the two must not be added.
    state.counters["self_rss_MB"] = kilobytes(self, QStringLiteral("status"), "VmRSS:") / 1024.0;
    state.counters["with_helpers_pss_MB"] = proportionalTreeKB(self) / 1024.0;
}
// A single round, because a second would open thirty more tabs in the same store.
BENCHMARK(BM_ResidentMemoryWithThirtyVisitedTabs)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return nubo::bench::runBenchmarks<QApplication>(argc, argv);
}
