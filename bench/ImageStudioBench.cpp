// links: nubo_studio Qt6::Test
// The image studio's main-thread costs: a keyboard token on a long prompt, the
// key field while typing, and the code checks against a large profile.
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "studio/StudioShortcuts.h"
#include "studio/image/ImageStudioModel.h"
#include "studio/image/ImageStudioView.h"
#include "support/BenchmarkMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

using namespace nubo;

namespace {

// One typed character and one BackSpace on a 4,000-character prompt, each
// running the prompt-change rule; with the studio on screen, its editor follows.
void BM_TokenOnLongPrompt(benchmark::State& state) {
    const bool withView = state.range(0) == 1;
    const ImageStudioConfig config{.initialPromptText = QString(4000, u'w')};
    ImageStudioModel alone(config);
    ImageStudioView view(config);
    if (withView) view.show();
    ImageStudioModel& model = withView ? view.model() : alone;
    if (!withView) model.appear();
    for (auto _ : state) {
        model.applyPromptInput(QStringLiteral("a"));
        model.applyPromptInput(QStringLiteral("__BACKSPACE__"));
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel(withView ? "studio on screen, per 2 tokens" : "model, per 2 tokens");
}
BENCHMARK(BM_TokenOnLongPrompt)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The longest single keystroke while 40 characters are typed into the key field
// (the keyring is written once typing pauses, never per key).
void BM_KeyFieldLongestKeystroke(benchmark::State& state) {
    MemorySecretStore keyring;
    KeyStore::setBackend(&keyring);
    double longest = 0;
    for (auto _ : state) {
        ImageStudioView view(ImageStudioConfig{});
        view.show();
        view.keyField()->setFocus();
        for (int i = 0; i < 40; ++i) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(view.keyField(), char('a' + i % 26));
            longest = std::max(longest, timer.nsecsElapsed() / 1e6);
        }
    }
    state.counters["longest_ms"] = longest;
    KeyStore::setBackend(nullptr);
}
BENCHMARK(BM_KeyFieldLongestKeystroke)->Iterations(5)->Unit(benchmark::kMillisecond);

QList<Clip> manyClips() {
    QList<Clip> clips;
    clips.reserve(100'000);
    for (int i = 0; i < 100'000; ++i) clips << Clip{.key = QStringLiteral("/shortcut-%1").arg(i)};
    return clips;
}

void BM_SaveDuplicateCheck100k(benchmark::State& state) {
    const QList<Clip> clips = manyClips();
    for (auto _ : state) benchmark::DoNotOptimize(StudioShortcuts::codeTaken(clips, QStringLiteral("/sunset-over")));
}
BENCHMARK(BM_SaveDuplicateCheck100k)->Unit(benchmark::kMillisecond);

void BM_UniqueShortcut100k(benchmark::State& state) {
    QStringList keys;
    for (const Clip& clip : manyClips()) keys << clip.key;
    keys << "/sunset-over" << "/SUNSET-OVER-2";
    for (auto _ : state) benchmark::DoNotOptimize(ImageStudioModel::uniqueShortcut(QStringLiteral("Sunset over"), keys));
}
BENCHMARK(BM_UniqueShortcut100k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks<QApplication>(argc, argv); }
