// links: nubo_speech nubo_core
// Voice input: how fast the recogniser decodes (real-time factor, on the
// decoding thread) and what each partial phrase costs the main thread when the
// voice search card matches it against a large library.
#include "speech/SpeechRecognizer.h"
#include "speech/VoiceSearchIndex.h"
#include "speech/WavFileAudioSource.h"
#include "support/GeneratedShortcuts.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace nubo;

namespace {

// About four seconds of speech, synthesised once.
const QByteArray& speech() {
    static const QByteArray pcm = [] {
        QTemporaryDir folder;
        const QString raw = folder.filePath("raw.wav");
        const QString wav = folder.filePath("speech.wav");
        QProcess::execute("espeak-ng", {"-v", "en-us", "-s", "140", "-w", raw,
                                        "open settings. open the dashboard. search for meeting notes."});
        QProcess::execute("sox", {raw, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer", wav});
        auto read = WavFileAudioSource::readWav(wav);
        return read ? read.value() : QByteArray();
    }();
    return pcm;
}

QStringList voicePhrases() {
    return {"dashboard", "home", "my shortcuts", "collections", "settings", "preferences", "browser",
            "meeting notes", "thanks", "invoice reminder", "marketing"};
}

// Decodes the whole recording as a microphone would deliver it, 100 ms at a
// time, phrase after phrase; counters give seconds of audio per second of work.
void decode(benchmark::State& state, const QStringList& phrases) {
    const QByteArray& pcm = speech();
    if (pcm.isEmpty()) {
        state.SkipWithError("espeak-ng or sox failed");
        return;
    }
    SpeechRecognizer recognizer(SpeechModel::installed());
    if (!recognizer.load()) {
        state.SkipWithError("no speech model");
        return;
    }
    recognizer.setPhrases(phrases);
    const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.constData());
    const std::size_t count = std::size_t(pcm.size() / 2);
    const std::size_t chunk = AudioSource::sampleRate / 10;
    for (auto _ : state) {
        recognizer.start();
        for (std::size_t at = 0; at < count; at += chunk)
            if (recognizer.process(samples + at, std::min(chunk, count - at)).ended) recognizer.start();
        benchmark::DoNotOptimize(recognizer.finish());
    }
    const double audioSeconds = double(count) / AudioSource::sampleRate;
    state.counters["audio_s"] = audioSeconds;
    state.counters["realtime_factor"] =
        benchmark::Counter(double(state.iterations()) * audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DecodeVoiceSearchGrammar(benchmark::State& state) { decode(state, voicePhrases()); }
void BM_DecodeDictation(benchmark::State& state) { decode(state, {}); }

// The grammar of a large library (its first phrases, see voiceGrammarLimit): built on
// the decoding thread when the names change, before the next phrase is heard.
void BM_GrammarOfShortcutNames(benchmark::State& state) {
    SpeechRecognizer recognizer(SpeechModel::installed());
    if (!recognizer.load()) {
        state.SkipWithError("no speech model");
        return;
    }
    // Every name made of dictionary words and different from the others.
    const QStringList words{"thanks", "invoice", "meeting", "address", "signature", "follow", "reply", "quote",
                            "order", "refund", "schedule", "welcome", "price", "update", "report", "contract",
                            "support", "intro", "weekly", "notes", "client", "team", "draft", "final"};
    QStringList names = voicePhrases();
    const qsizetype n = words.size();
    for (qsizetype i = 0; i < state.range(0); ++i)
        names << words[i % n] + ' ' + words[i / n % n] + ' ' + words[i / (n * n) % n] + ' ' + words[i / (n * n * n) % n];
    for (auto _ : state) {
        state.PauseTiming();
        recognizer.finish();
        recognizer.setPhrases(names);
        state.ResumeTiming();
        recognizer.start();
    }
}

// Main-thread work of one partial phrase: the card's five matches and its
// collection row over 100,000 shortcuts. Partial phrases grow word by word;
// the first of each phrase scans the whole library.
void BM_PartialPhrasesAsHeard100k(benchmark::State& state) {
    VoiceSearchIndex index;
    index.setClips(bench::generatedShortcuts());
    index.setCollections({"Personal", "Work", "Sales", "Support", "Live & dynamic", "Ideas", "Archive"});
    index.matches("warm up");
    const QStringList partials{"open",    "open settings", "meeting", "meeting notes", "thanks",
                               "search",  "search for",    "search for invoice", "open zebra", "open zebra crossing"};
    qsizetype i = 0;
    for (auto _ : state) {
        const QString& query = partials[i++ % partials.size()];
        benchmark::DoNotOptimize(index.matches(query));
        benchmark::DoNotOptimize(index.collectionSuggestion(query));
    }
}

// The worst case: every partial is a fresh phrase that matches nothing.
void BM_PartialPhraseFullScan100k(benchmark::State& state) {
    VoiceSearchIndex index;
    index.setClips(bench::generatedShortcuts());
    index.matches("warm up");
    const QStringList fresh{"open", "settings", "op", "browser", "dashboard"};
    qsizetype i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(index.matches(fresh[i++ % fresh.size()]));
}

// The first partial after the library changed also rebuilds the cache.
void BM_FirstPartialAfterAChange100k(benchmark::State& state) {
    const QList<Clip> clips = bench::generatedShortcuts();
    VoiceSearchIndex index;
    for (auto _ : state) {
        index.setClips(clips);
        benchmark::DoNotOptimize(index.matches("open settings"));
    }
}

}  // namespace

BENCHMARK(BM_DecodeVoiceSearchGrammar)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeDictation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GrammarOfShortcutNames)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(100000);
BENCHMARK(BM_PartialPhrasesAsHeard100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartialPhraseFullScan100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPartialAfterAChange100k)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
