// links: nubo_app
// Builder commands over a large profile (100,000 shortcuts and 100,000 records):
// recognition on every picker keystroke (worst case: 50 apps of 5 slots, the
// typed prefix the last one's, hyphenated values that are candidates in part),
// the candidate index per store revision, prompt mentions over a 4 KB prompt
// with 1,000 collections, and saving a result as the 100,001st shortcut.
#include "app/BuilderCommandRunner.h"
#include "builder/commands/BuilderCommandRecognition.h"
#include "builder/commands/BuilderStoreKeys.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "support/BenchmarkMain.h"
#include "support/GeneratedShortcuts.h"
#include "trigger/PromptShortcutExpansion.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

using namespace nubo;
namespace keys = nubo::builderStore;

constexpr int appCount = 50;

// 100,000 records in 1,000 collections; aliases of one to three pieces, so a
// typed value meets candidates of several lengths.
QList<CollectionRecord> generatedRecords() {
    QList<CollectionRecord> records;
    records.reserve(100'000);
    for (int i = 0; i < 100'000; ++i) {
        const QString alias = i % 3 == 0   ? QStringLiteral("acme-%1").arg(i)
                              : i % 3 == 1 ? QStringLiteral("big-order-%1").arg(i)
                                           : QStringLiteral("r%1").arg(i);
        records.append(CollectionRecord{.collection = QStringLiteral("C%1").arg(i % 1000),
                                        .name = QStringLiteral("Record %1").arg(i),
                                        .alias = alias,
                                        .values = {{"City", "Paris"}, {"Phone", QString::number(i)}}});
    }
    return records;
}

// 50 apps, each with three collection slots and two variables.
void seedApps(Defaults& defaults) {
    QJsonArray apps;
    for (int a = 0; a < appCount; ++a) {
        const QString app = QStringLiteral("App %1").arg(a);
        apps.append(app);
        defaults.setString(keys::perApp(keys::prefix, app), QStringLiteral("app%1").arg(a));
        defaults.setString(keys::perApp(keys::collections, app), QStringLiteral("C%1, C%2, C%3").arg(a).arg(a + 1).arg(a + 2));
        defaults.setString(keys::perApp(keys::variables, app), QStringLiteral("Amount, Note"));
        defaults.setString(keys::perApp(keys::prompt, app), QStringLiteral("Bill {{collection1}} {{amount}}"));
        defaults.setString(keys::perApp(keys::format, app), QStringLiteral("Text"));
    }
    defaults.setString(keys::appsJSON, QString::fromUtf8(QJsonDocument(apps).toJson(QJsonDocument::Compact)));
}

struct Library {
    QList<Clip> clips = bench::generatedShortcuts();
    QList<CollectionRecord> records = generatedRecords();
    Defaults defaults{QString()};
    // The same shortcuts spread over the records' 1,000 collections, for the mentions.
    QList<Clip> collectedClips = clips;
    Library() {
        seedApps(defaults);
        for (qsizetype i = 0; i < collectedClips.size(); ++i) collectedClips[i].group = QStringLiteral("C%1").arg(i % 1000);
    }
    static Library& shared() {
        static Library library;
        return library;
    }
};

// As recognition builds it: the saved apps' source collections only.
void BM_CandidateIndex(benchmark::State& state) {
    Library& library = Library::shared();
    const QSet<QString> sources = builderSourceCollections(library.defaults);
    for (auto _ : state) benchmark::DoNotOptimize(BuilderCandidateIndex(library.clips, library.records, sources));
}
BENCHMARK(BM_CandidateIndex)->Unit(benchmark::kMillisecond);

// Every collection of the library.
void BM_CandidateIndexWhole(benchmark::State& state) {
    Library& library = Library::shared();
    for (auto _ : state) benchmark::DoNotOptimize(BuilderCandidateIndex(library.clips, library.records));
}
BENCHMARK(BM_CandidateIndexWhole)->Unit(benchmark::kMillisecond);

void BM_RecogniseWorstCase(benchmark::State& state) {
    Library& library = Library::shared();
    const BuilderCandidateIndex index(library.clips, library.records);
    // Every hyphenated piece could start a longer alias; the last app matches.
    const QString typed = QStringLiteral("\\app49-big-order-x-acme-y-big-order-z-2500-rush");
    for (auto _ : state) benchmark::DoNotOptimize(customBuilderCommand(typed, index, library.defaults));
}
BENCHMARK(BM_RecogniseWorstCase)->Unit(benchmark::kMicrosecond);

void BM_PromptMentions(benchmark::State& state) {
    Library& library = Library::shared();
    QString prompt;
    for (int i = 0; prompt.size() < 4096; ++i)
        prompt += QStringLiteral("Please write to \\thanks%1 about r%2 and C%3 with a short, kind note. ")
                      .arg(i * 7 + 1)
                      .arg(i * 3 + 2)
                      .arg(i);
    prompt.truncate(4096);
    for (auto _ : state)
        benchmark::DoNotOptimize(expandPromptShortcutMentions(prompt, library.collectedClips, library.records));
}
BENCHMARK(BM_PromptMentions)->Unit(benchmark::kMillisecond);

// 4 KB of prose naming three shortcuts, one record and one collection.
void BM_PromptMentionsTypical(benchmark::State& state) {
    Library& library = Library::shared();
    QString prompt = QStringLiteral("Draft a reply with \\thanks12 and /invoice40, sign with signature7, bill r2 and "
                                    "list C5. ");
    while (prompt.size() < 4096) prompt += QStringLiteral("Keep the tone warm, the sentences short and the facts exact. ");
    prompt.truncate(4096);
    for (auto _ : state)
        benchmark::DoNotOptimize(expandPromptShortcutMentions(prompt, library.collectedClips, library.records));
}
BENCHMARK(BM_PromptMentionsTypical)->Unit(benchmark::kMillisecond);

// A complete command from its start to its report (recognition, the template,
// the shortcut list with the result in front), then until clips.json holds it.
// The store writes in the background, as in the application.
void BM_SaveResultAt100k(benchmark::State& state) {
    Library& library = Library::shared();
    QTemporaryDir folder;
    Defaults defaults{QString()};
    seedApps(defaults);
    DB db(defaults, folder.path(), DB::Loading::Background);
    while (!db.isLoaded()) QCoreApplication::processEvents();
    db.setClips(library.clips);
    db.setCollectionRecords(library.records);
    BuilderCommandRunner runner(db, defaults,
                                BuilderCommandRunner::Services{
                                    .loadProfiles = [] { return QList<CollectionAIModelProfile>{}; },
                                    .loadKey =
                                        [](const QString&, QObject*, std::function<void(KeyStore::Lookup)> done) {
                                            done({SecretStore::Status::NotFound, {}});
                                        },
                                    .liveTokens = [](const QString& t) { return t; }});
    int reports = 0;
    NotificationCenter::shared().observe(notifications::wexaBuilderGenerationFinished, &runner,
                                         [&](const Notification&) { ++reports; });
    double mainThreadMs = 0;
    for (auto _ : state) {
        const int before = reports;
        const FileQueue::Mark mark = db.writeMark();
        QElapsedTimer clock;
        clock.start();
        runner.generateBuilderShortcut(QStringLiteral("\\app0-acme-0-big-order-1-r2-2500-rush"));
        mainThreadMs += clock.nsecsElapsed() / 1e6;
        while (reports == before) QCoreApplication::processEvents();
        bool written = false;
        db.whenWritten(mark, &runner, [&](const QString&) { written = true; });
        while (!written) QCoreApplication::processEvents();
    }
    state.counters["mainThreadMs"] = mainThreadMs / double(state.iterations());
    state.counters["shortcuts"] = double(db.clips().size());
}
BENCHMARK(BM_SaveResultAt100k)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();



}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QCoreApplication>(argc, argv); }
