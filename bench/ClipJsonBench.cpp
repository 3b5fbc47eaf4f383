// links: nubo_core
// Encoding and decoding the records of a 100,000-shortcut profile, the part of
// start-up and of every save that belongs to the record itself (the document
// is parsed and serialised outside the timed loop).
#include "core/AtomicFile.h"
#include "core/Clip.h"
#include "core/ClipArrayWriter.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QTemporaryDir>

namespace {

using nubo::Clip;

// Builds the array anew on each call, so callers do it before their timed loop. The optional
// fields are spread unevenly to exercise records of different shapes: i = 85 gets both an extra
// group and a file, i = 86 gets neither.
QJsonArray encodedProfile() {
    const QString text = QStringLiteral("Hello, and thank you for getting in touch with us about your "
                                        "recent order. We will follow up with the details shortly. ")
                             .repeated(2);
    QJsonArray array;
    for (int i = 0; i < 100'000; ++i) {
        Clip clip{.key = QStringLiteral("/code%1").arg(i), .name = QStringLiteral("Code %1").arg(i),
                  .text = text, .group = i % 3 ? QStringLiteral("Work") : QStringLiteral("Personal")};
        if (i % 5 == 0)
            clip.groups = QStringList{QStringLiteral("Sales")};
        // Just the path is encoded; no such file is created here.
        if (i % 17 == 0)
            clip.files = {QStringLiteral("/home/u/.local/share/Nubo/Attachments/%1.png").arg(i)};
        array.append(nubo::toJson(clip));
    }
    return array;
}

void decode(benchmark::State& state) {
    const QJsonArray array = encodedProfile();
    for (auto _ : state) {
        QList<Clip> clips;
        // Reserving up front keeps the list's regrowth out of the timing. The list is local to the
        // round, so freeing its 100,000 records is still counted.
        clips.reserve(array.size());
        for (const QJsonValue& value : array) {
            auto clip = nubo::clipFromJson(value.toObject());
            if (!clip.ok())
                state.SkipWithError("decoding failed");
            clips.append(std::move(clip).value());
        }
        benchmark::DoNotOptimize(clips.size());
    }
}
BENCHMARK(decode)->Unit(benchmark::kMillisecond);

// The records come from decoding the generated profile, so they hold what a loaded profile would
// hold. The temporary array lives until the fill loop ends and is gone before timing starts.
void encode(benchmark::State& state) {
    QList<Clip> clips;
    for (const QJsonValue& value : encodedProfile())
        clips.append(nubo::clipFromJson(value.toObject()).value());
    for (auto _ : state) {
        // A new array each round, so its growth and its release are part of the measured cost.
        QJsonArray array;
        for (const Clip& clip : clips)
            array.append(nubo::toJson(clip));
        benchmark::DoNotOptimize(array.size());
    }
}
BENCHMARK(encode)->Unit(benchmark::kMillisecond);

// What the store writes: the whole array straight from the records, then the
// atomic replacement of the file (written, synced, renamed).
void encodeArray(benchmark::State& state) {
    QList<Clip> clips;
    for (const QJsonValue& value : encodedProfile())
        clips.append(nubo::clipFromJson(value.toObject()).value());
    qsizetype bytes = 0;
    for (auto _ : state) bytes = nubo::encodeClipArray(clips).size();
    // Millions of bytes, not multiples of 1,048,576. The size is that of the last round, and every
    // round encodes the same records.
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(encodeArray)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bytes are encoded once beforehand, so a round holds nothing but the file write. The first
// round creates "clips.json" and later ones replace it, as repeated saves do.
void atomicWrite(benchmark::State& state) {
    QList<Clip> clips;
    for (const QJsonValue& value : encodedProfile())
        clips.append(nubo::clipFromJson(value.toObject()).value());
    const QByteArray bytes = nubo::encodeClipArray(clips);
    QTemporaryDir folder;
    for (auto _ : state)
        if (!nubo::AtomicFile::write(folder.filePath(QStringLiteral("clips.json")), bytes))
            state.SkipWithError("write failed");
}
// Waiting for the disk uses hardly any CPU time, so wall time is what shows the cost of the sync.
BENCHMARK(atomicWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The plain benchmark main is enough, since JSON and file work need no Qt application object.
BENCHMARK_MAIN();
