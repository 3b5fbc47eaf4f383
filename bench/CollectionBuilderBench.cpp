// links: nubo_collection_builder
// The collection builder: turning a model's reply into drafts (codes that all
// collide, and a reply of one megabyte), showing a hundred draft cards, and
// what one keystroke in a card costs the main thread.
#include "collection_builder/AICollectionBuilderView.h"
#include "collection_builder/CollectionBuilderModel.h"
#include "collection_builder/CollectionDrafts.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "support/BenchmarkMain.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

using namespace nubo;

namespace {

// `phraseLength` is a minimum: whole 39-character pieces are added until it is reached. With
// `sameWords` and 80, the 31-character start grows to 70 and then 109. The names and phrases are
// then identical across entries, while the source links still differ.
QString reply(int entries, int phraseLength, bool sameWords) {
    QJsonArray list;
    for (int i = 0; i < entries; ++i) {
        const QString words = sameWords ? QStringLiteral("Revenue recognition") : QStringLiteral("Term %1").arg(i);
        QString phrase = words + QStringLiteral(" explained: ");
        while (phrase.size() < phraseLength) phrase += QStringLiteral("standard guidance on revenue and costs ");
        list.append(QJsonObject{{"name", words}, {"phrase", phrase},
                                {"sources", QJsonArray{QStringLiteral("https://example.org/%1").arg(i)}}});
    }
    // Prose and a code fence surround the JSON, so the parser has to find the object inside the
    // reply before it can read it.
    return QStringLiteral("Here is the collection:\n```json\n") +
           QString::fromUtf8(QJsonDocument(QJsonObject{{"shortcuts", list}}).toJson(QJsonDocument::Compact)) +
           QStringLiteral("\n```");
}

void ParseHundredCollidingEntries(benchmark::State& state) {
    const QString text = reply(100, 80, true);
    for (auto _ : state) benchmark::DoNotOptimize(collection_drafts::parseDrafts(text, {}, 100, {"acc", "ai", true}));
}
BENCHMARK(ParseHundredCollidingEntries)->Unit(benchmark::kMillisecond);

void ParseOneMegabyteReply(benchmark::State& state) {
    // Each phrase ends just above 10,000 characters (18 + 256 × 39 = 10,002 for entry 0), so a
    // hundred of them make slightly more than a million. The text is plain ASCII, so bytes and
    // characters agree.
    const QString text = reply(100, 10'000, false);
    state.counters["bytes"] = double(text.toUtf8().size());
    for (auto _ : state) benchmark::DoNotOptimize(collection_drafts::parseDrafts(text, {}, 100, {}));
}
BENCHMARK(ParseOneMegabyteReply)->Unit(benchmark::kMillisecond);

// The key store holds a bare pointer to `keyring`, so the order matters: the backend is set before
// the view exists, and the destructor deletes the view, then clears the backend, before the
// members go.
struct Screen {
    Defaults defaults;
    MemorySecretStore keyring;
    AICollectionBuilderView* view;
    QList<AIGeneratedDraft> drafts;

    Screen() {
        KeyStore::setBackend(&keyring);
        // Both callbacks answer at once with an empty string, so no request leaves the process.
        view = new AICollectionBuilderView(
            new CollectionBuilderModel(defaults, QString(), [](auto&, auto&, auto done) { done(QString()); },
                                       [](auto&, auto&, auto&, double, auto done) { done(QString()); }));
        view->resize(1200, 900);
        view->show();
        // Parsed once here, so the benchmarks using these drafts time the screen and not the
        // parser.
        drafts = collection_drafts::parseDrafts(reply(100, 200, false), {}, 100, {}).drafts;
        QCoreApplication::processEvents();
    }
    ~Screen() {
        delete view;
        KeyStore::setBackend(nullptr);
    }
};

void ShowHundredDraftCards(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        screen.view->model().setDrafts(screen.drafts);
        // Posted events are delivered before the general turn of the loop, so work that
        // setDrafts() put off falls inside the timed part.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        state.PauseTiming();
        screen.view->model().setDrafts({});
        // processEvents() alone does not carry out deleteLater() when no event loop is running.
        // Without this line, cards released that way would pile up and slow the later rounds.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(ShowHundredDraftCards)->Unit(benchmark::kMillisecond)->Iterations(10);

void KeystrokeInADraftCard(benchmark::State& state) {
    Screen screen;
    screen.view->model().setDrafts(screen.drafts);
    // The cards must exist before the editor is looked up below, as last() needs a list that is
    // not empty.
    QCoreApplication::processEvents();
    auto* editor = screen.view->findChildren<QPlainTextEdit*>().last();
    editor->setFocus();
    for (auto _ : state) {
        // The text "a" is what gets inserted; the key code alone would type nothing. Sent straight
        // to the editor, the press is handled before sendEvent() returns, and the processEvents()
        // after it adds the repaint. The text grows by one character a round.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(editor, &press);
        QCoreApplication::sendEvent(editor, &release);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(KeystrokeInADraftCard)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks<QApplication>(argc, argv); }
