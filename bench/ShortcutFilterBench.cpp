// links: nubo_core
// Filtering the visible shortcut list of a large profile: the main window runs
// this on every query keystroke and every store change.
#include "core/ShortcutFilter.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QRandomGenerator>

namespace {

using nubo::Clip;

const QList<Clip>& profile() {
    static const QList<Clip> clips = [] {
        const QStringList words{"thanks", "invoice", "meeting", "address", "signature", "follow",
                                "reply", "quote", "order", "refund", "schedule", "welcome",
                                "price", "update", "report", "contract", "support", "intro", "ps"};
        const QStringList collections{"Personal", "Work", "Sales", "Support", "Live & dynamic",
                                      "Ideas", "Archive"};
        const QString filler = QStringLiteral(
            "Hello, and thank you for getting in touch with us about your recent order. "
            "We have looked into it and will follow up with the details shortly. Best regards, ");
        QRandomGenerator random(2001);
        QHash<QString, int> numbered;
        QList<Clip> list;
        list.reserve(100'000);
        for (int i = 0; i < 100'000; ++i) {
            const QString& word = words[random.bounded(words.size())];
            Clip clip{.key = QStringLiteral("/%1%2").arg(word).arg(++numbered[word]),
                      .name = QStringLiteral("%1 number %2").arg(word).arg(i),
                      .text = filler + word + QStringLiteral(" {{date}} #%1").arg(i).right(i % 3 ? 10 : 18),
                      .group = collections[random.bounded(collections.size())]};
            if (i % 5 == 0)
                clip.groups = QStringList{collections[random.bounded(collections.size())]};
            if (i % 17 == 0)
                clip.files = {QStringLiteral("/home/u/.local/share/Nubo/Attachments/%1.png").arg(i)};
            list.append(std::move(clip));
        }
        return list;
    }();
    return clips;
}

struct Query {
    const char* query;
    const char* section;
    const char* collection;
};

const Query queries[] = {
    {"", "My shortcuts", "All collections"},
    {"t", "My shortcuts", "All collections"},
    {"invoice", "My shortcuts", "All collections"},
    {"THANKS12-b", "My shortcuts", "All collections"},
    {"nothing matches this", "My shortcuts", "All collections"},
    {"ps!", "My shortcuts", "All collections"},
    {"quote1&quote2&thanks7", "My shortcuts", "All collections"},
    {"", "Collections", "Sales"},
    {"order", "Live & dynamic", "All collections"},
};

void filter(benchmark::State& state) {
    const QList<Clip>& clips = profile();
    const Query& q = queries[state.range(0)];
    const QStringList hidden{"Archive"};
    qsizetype shown = 0;
    for (auto _ : state) {
        const QList<Clip> result = nubo::filterShortcutClips(clips, hidden, q.query, q.section, q.collection);
        shown = result.size();
        benchmark::DoNotOptimize(shown);
    }
    state.SetLabel(QStringLiteral("\"%1\" in %2 (%3): %4 shown")
                       .arg(q.query, q.section, q.collection)
                       .arg(shown)
                       .toStdString());
}
BENCHMARK(filter)->DenseRange(0, std::size(queries) - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
