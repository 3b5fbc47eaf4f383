// links: nubo_browser
// The browser store's heavy moments: a 10,000-link bookmark import (parse and
// merge, with the number of workspace writes), parsing a 10 MB export and a
// hostile page of 1 MB of unclosed anchors, loading a workspace of 10,000
// saved links, one sealed private write of it, and a private unlock.
#include "browser/ChromeBookmarkImport.h"
#include "browser/WexaBrowserTabs.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "support/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace nubo;

namespace {

// Writes `links` anchors in folders of `folderEvery`, which must not be zero because it divides.
// With 250 links and the default of 100, folders open at links 0, 100 and 200, and the last holds
// 50.
QString exportPage(int links, int folderEvery = 100) {
    QString page = QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n");
    for (int i = 0; i < links; ++i) {
        if (i % folderEvery == 0) {
            // The first folder has none before it to close; each later one ends its predecessor,
            // so folders stay side by side and do not nest.
            if (i > 0) page += QStringLiteral("</DL><p>\n");
            page += QStringLiteral("<DT><H3 ADD_DATE=\"1\">Folder %1</H3>\n<DL><p>\n").arg(i / folderEvery);
        }
        page += QStringLiteral("<DT><A HREF=\"https://site%1.example/path/page?id=%1\" ADD_DATE=\"1700000000\" "
                               "ICON=\"data:image/png;base64,iVBORw0KGgo=\">Bookmark number %1 &amp; notes</A>\n")
                    .arg(i);
    }
    // Two lists are still open here: the last folder and the outer one.
    return page + QStringLiteral("</DL><p>\n</DL><p>\n");
}

void BM_ImportTenThousandBookmarks(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath("bookmarks.html");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(exportPage(10'000).toUtf8());
    // The file object lives on through the loop, so it is closed by hand; otherwise buffered bytes
    // might not be on disk when the import opens the path.
    file.close();
    int writes = 0;
    for (auto _ : state) {
        Defaults defaults;
        WexaBrowserTabs store(defaults);
        // Taken after construction, so writes the constructor may make are left out of the count.
        const int before = store.persistCount();
        const auto links = chromeImport::readChromeFile(path);
        store.mergeImported(*links);
        writes = store.persistCount() - before;
        // One more than the 10,000 imported: the check counts on a single entry that did not come
        // from the file, and fails if links are lost or merged together.
        if (store.saved().size() != 10'001) state.SkipWithError("links missing");
    }
    // The count of the last round, neither a sum nor a mean, as each round overwrites it.
    state.counters["persists"] = writes;
}
BENCHMARK(BM_ImportTenThousandBookmarks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseTenMegabyteExport(benchmark::State& state) {
    // Whole exports are laid end to end until the text reaches 10,485,760 characters, so the
    // parser meets many complete documents in a row and the page ends on a closed one.
    QString page = exportPage(1000);
    while (page.size() < 10 * 1024 * 1024) page += exportPage(1000);
    for (auto _ : state) benchmark::DoNotOptimize(chromeImport::parseChromeHTML(page));
    state.counters["MB"] = double(page.toUtf8().size()) / (1024 * 1024);
}
BENCHMARK(BM_ParseTenMegabyteExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseOneMegabyteOfUnclosedAnchors(benchmark::State& state) {
    // Two characters repeated 524,288 times make 1,048,576, with no closing bracket anywhere.
    const QString page = QString(QStringLiteral("<a")).repeated(512 * 1024);
    // The opposite shape: one anchor properly opened and closed, whose title is 1,048,576 opening
    // brackets, each of which could be the start of a tag.
    const QString titles = QStringLiteral("<a href=\"https://x.example/\">") + QString(1024 * 1024, u'<') + QStringLiteral("</a>");
    // Each round parses both pages, so the figure is their sum.
    for (auto _ : state) {
        benchmark::DoNotOptimize(chromeImport::parseChromeHTML(page));
        benchmark::DoNotOptimize(chromeImport::parseChromeHTML(titles));
    }
}
BENCHMARK(BM_ParseOneMegabyteOfUnclosedAnchors)->Unit(benchmark::kMillisecond)->Iterations(3);

QList<WexaSavedSite> manyLinks() {
    QList<WexaSavedSite> links;
    for (int i = 0; i < 10'000; ++i)
        links.append({newBrowserID(), QStringLiteral("Saved page %1").arg(i), QStringLiteral("https://site%1.example/").arg(i),
                      {QStringLiteral("work"), QStringLiteral("read")}, QStringLiteral("A note"), QStringLiteral("Favorites")});
    return links;
}

void BM_LoadTenThousandSavedLinks(benchmark::State& state) {
    Defaults defaults;
    {
        // This store lives only in the inner block. It is gone before the timing starts, and the
        // timed stores have just what it left in `defaults` to load from.
        WexaBrowserTabs store(defaults);
        store.mergeImported(manyLinks());
    }
    for (auto _ : state) {
        WexaBrowserTabs store(defaults);
        benchmark::DoNotOptimize(store.saved().size());
    }
}
BENCHMARK(BM_LoadTenThousandSavedLinks)->Unit(benchmark::kMillisecond)->Iterations(10);

// A store in private mode with the links merged in, on a keyring held in memory. The key store's
// backend is set globally, so only one setup may exist at a time.
struct PrivateSetup {
    MemorySecretStore keyring;
    Defaults defaults;
    std::unique_ptr<WexaBrowserTabs> store;
    PrivateSetup() {
        // The backend has to be in place before the store is built and unlocked.
        KeyStore::setBackend(&keyring);
        store = std::make_unique<WexaBrowserTabs>(defaults);
        store->unlockPrivateMode(QStringLiteral("123456"), QStringLiteral("123456"));
        store->mergeImported(manyLinks());
    }
    ~PrivateSetup() {
        // The store goes first, while its backend still stands; the backend is then unset before
        // the keyring member is destroyed.
        store.reset();
        KeyStore::setBackend(nullptr);
    }
};

// A saved link edited: the whole archive encoded, sealed and written once.
void BM_OnePrivateWriteOfTenThousandLinks(benchmark::State& state) {
    PrivateSetup setup;
    int round = 0;
    // The title changes with every round so that no edit repeats the last, while the address stays
    // that of link 5 from manyLinks().
    for (auto _ : state)
        setup.store->saveCurrent(QStringLiteral("Edited %1").arg(++round), QStringLiteral("https://site5.example/"), {},
                                 QString(), QStringLiteral("Favorites"));
}
BENCHMARK(BM_OnePrivateWriteOfTenThousandLinks)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_UnlockPrivateMode(benchmark::State& state) {
    PrivateSetup setup;
    // The setup leaves the store unlocked, so it is locked once here for the first round to have
    // something to unlock.
    setup.store->lockPrivateMode();
    for (auto _ : state) {
        setup.store->unlockPrivateMode(QStringLiteral("123456"), std::nullopt);
        // The check and the new lock are kept out of the timing; the next round again starts from
        // a locked store.
        state.PauseTiming();
        if (!setup.store->isPrivateMode()) state.SkipWithError("not unlocked");
        setup.store->lockPrivateMode();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UnlockPrivateMode)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QCoreApplication>(argc, argv); }
