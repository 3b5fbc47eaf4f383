// links: nubo_core
// Load and save of a large profile: 100,000 shortcuts with realistic texts and
// 10,000 collection records. Prints the peak memory and, as a reference, how long
// Python's json module takes to read the same "clips.json".
// The memory figures are the load's alone with --benchmark_filter=NONE; after
// the timed runs they also hold what those runs left in the heap.

#include "core/ClipArrayReader.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/ParallelJsonArray.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>

using namespace nubo;

namespace {

constexpr int shortcutCount = 100000;
constexpr int recordCount = 10000;

QTemporaryDir* g_folder = nullptr;

const char* const words[] = {"thanks", "meeting", "invoice", "please", "schedule", "project", "update",
                             "customer", "review", "attached", "regards", "follow", "tomorrow", "quarter",
                             "deadline", "proposal", "budget", "details", "confirm", "available"};

QString sentence(QRandomGenerator& random, int length) {
    QString text;
    text.reserve(length + 16);
    while (text.size() < length) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += QLatin1String(words[random.bounded(int(std::size(words)))]);
    }
    return text;
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) std::abort();
}

void generateProfile(const QString& folder) {
    QRandomGenerator random(42);
    QJsonArray clips;
    for (int i = 0; i < shortcutCount; ++i) {
        Clip clip{.key = QStringLiteral("/code%1").arg(i), .name = sentence(random, 24),
                  .text = sentence(random, 200), .group = i % 3 ? QStringLiteral("Work") : QStringLiteral("Customers")};
        if (i % 10 == 0) clip.files = {folder + QStringLiteral("/Attachments/%1-photo.png").arg(QUuid::createUuid().toString(QUuid::WithoutBraces))};
        if (i % 7 == 0) clip.groups = QStringList{QStringLiteral("Personal")};
        clips.append(toJson(clip));
    }
    writeFile(folder + "/clips.json", QJsonDocument(clips).toJson(QJsonDocument::Compact));

    QJsonArray records;
    for (int i = 0; i < recordCount; ++i) {
        CollectionRecord record{.collection = QStringLiteral("Customers"), .name = sentence(random, 20),
                                .alias = QStringLiteral("customer%1").arg(i)};
        record.values = {{QStringLiteral("Content"), sentence(random, 150)},
                         {QStringLiteral("Email"), QStringLiteral("c%1@example.com").arg(i)},
                         {QStringLiteral("Phone"), QStringLiteral("+1 555 %1").arg(i)}};
        records.append(toJson(record));
    }
    writeFile(folder + "/collection-records.json", QJsonDocument(records).toJson(QJsonDocument::Compact));
}

void BM_LoadProfile(benchmark::State& state) {
    for (auto _ : state) {
        Defaults defaults;
        DB db(defaults, g_folder->path());
        if (db.clips().size() != shortcutCount || db.collectionRecords().size() != recordCount) {
            state.SkipWithError("profile did not load");
            return;
        }
        benchmark::DoNotOptimize(db.clips().constData());
    }
}
BENCHMARK(BM_LoadProfile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The shortcuts file alone: read straight from its bytes (0), or through
// QJsonDocument and one QJsonObject per shortcut (1), as the load did before.
void BM_DecodeShortcuts(benchmark::State& state) {
    QFile file(g_folder->path() + "/clips.json");
    if (!file.open(QIODevice::ReadOnly)) return state.SkipWithError("no clips.json");
    const QByteArray text = file.readAll();
    for (auto _ : state) {
        QList<Clip> clips;
        const bool ok = state.range(0) == 0 ? decodeClipArray(text, clips)
                                            : ParallelJsonArray::decode(text, clipFromJson, clips);
        if (!ok || clips.size() != shortcutCount) return state.SkipWithError("clips.json did not decode");
        benchmark::DoNotOptimize(clips.constData());
    }
}
BENCHMARK(BM_DecodeShortcuts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SaveShortcuts(benchmark::State& state) {
    Defaults defaults;
    DB db(defaults, g_folder->path());
    for (auto _ : state) db.save();
}
BENCHMARK(BM_SaveShortcuts)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SaveCollectionLibrary(benchmark::State& state) {
    Defaults defaults;
    DB db(defaults, g_folder->path());
    for (auto _ : state) db.saveCollectionLibrary();
}
BENCHMARK(BM_SaveCollectionLibrary)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One change as a caller makes it: edit one shortcut, the whole file is rewritten.
void BM_ChangeOneShortcut(benchmark::State& state) {
    Defaults defaults;
    DB db(defaults, g_folder->path());
    int n = 0;
    for (auto _ : state) {
        QList<Clip> clips = db.clips();
        clips[n++ % shortcutCount].text += QLatin1Char('!');
        db.setClips(std::move(clips));
    }
}
BENCHMARK(BM_ChangeOneShortcut)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same change as the application makes it: the main thread's share only,
// the encoding and the write run on the store's background queue.
void BM_ChangeOneShortcutMainThread(benchmark::State& state) {
    Defaults defaults;
    DB db(defaults, g_folder->path(), DB::Loading::Background);
    while (!db.isLoaded()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    int n = 0;
    for (auto _ : state) {
        QList<Clip> clips = db.clips();
        clips[n++ % shortcutCount].text += QLatin1Char('!');
        db.setClips(std::move(clips));
        state.PauseTiming();
        db.flush();   // one write per change, as a user's edits come
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChangeOneShortcutMainThread)->Unit(benchmark::kMillisecond)->MinTime(2.0);

double pythonLoadMs(const QString& path) {
    QElapsedTimer timer;
    QProcess python;
    timer.start();
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral("import json,sys; json.load(open(sys.argv[1]))"), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

double pythonStartMs() {
    QElapsedTimer timer;
    QProcess python;
    timer.start();
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import json")});
    if (!python.waitForFinished(60000)) return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--generate") {
        generateProfile(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    QTemporaryDir folder;
    g_folder = &folder;
    // Generated in a child process, so the peak memory below is the store's own.
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--generate"), folder.path()}) != 0)
        return 1;
    const QString clipsPath = folder.path() + "/clips.json";
    std::printf("profile: %d shortcuts (clips.json %.1f MB), %d records (%.1f MB)\n", shortcutCount,
                QFileInfo(clipsPath).size() / 1e6, recordCount,
                QFileInfo(folder.path() + "/collection-records.json").size() / 1e6);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    double python = 1e9;
    double start = 1e9;
    for (int i = 0; i < 3; ++i) {
        python = std::min(python, pythonLoadMs(clipsPath));
        start = std::min(start, pythonStartMs());
    }
    std::printf("reference: python3 json.load of clips.json %.0f ms (interpreter start + import %.0f ms)\n", python,
                start);

    {
        // What a loaded profile keeps in memory once the load's buffers are gone.
        Defaults defaults;
        DB db(defaults, folder.path());
        malloc_trim(0);   // hand back what the load's buffers and threads freed
        const struct mallinfo2 info = mallinfo2();
        std::printf("heap in use with the profile loaded: %.0f MB (+ %.0f MB in large blocks)\n", info.uordblks / 1e6,
                    info.hblkhd / 1e6);
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (statm.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> pages = statm.readAll().split(' ');
            if (pages.size() > 1)
                std::printf("resident with the profile loaded: %.0f MB\n", pages[1].toDouble() * 4096 / 1e6);
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory (ru_maxrss): %.0f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
