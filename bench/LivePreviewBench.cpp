// links: nubo_builder_editor Qt6::Widgets
// The builder's live preview with 1,000 chosen records: one refresh after a
// typed value (the panel redrawn and laid out), and a change of the records
// themselves, which rebuilds a card per record.
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/output/panels/LivePreviewPanel.h"
#include "core/Defaults.h"
#include "support/BenchmarkMain.h"

#include <QApplication>
#include <QScrollArea>

#include <benchmark/benchmark.h>

using namespace nubo;

namespace {

// Odd numbers go to Clients and even ones to Suppliers, so 2000 records give 1000 in each group.
QList<Clip> records(int count) {
    QList<Clip> clips;
    for (int i = 0; i < count; ++i) {
        Clip clip{.key = QStringLiteral("/client-%1").arg(i), .name = QStringLiteral("Client %1").arg(i),
                  .text = QStringLiteral("Acme Trading %1, 14 Harbour Road, Pune 411001. GSTIN 27ABCDE%1F1Z5.").arg(i),
                  .group = i % 2 ? QStringLiteral("Clients") : QStringLiteral("Suppliers")};
        // Multiples of ten are even, so the files all fall to Suppliers: 200 of its 1000 records
        // have one, and no client does.
        if (i % 10 == 0) clip.files = {QStringLiteral("/tmp/terms-%1.pdf").arg(i)};
        clips << clip;
    }
    return clips;
}

// Member order matters: state is built from defaults and its callback reads clips through this, so
// both come first and outlive it. The captured this also means a Fixture must stay where it was
// made.
struct Fixture {
    Defaults defaults{QString()};
    QList<Clip> clips = records(2000);
    AIUtilityBuilderState state{QStringLiteral("Invoice Maker"), defaults, [this] { return clips; }};
    QScrollArea* column = nullptr;

    Fixture() {
        state.edit([](BuilderEditorValues& v) {
            v.shortcutPrefix = QStringLiteral("invoice");
            v.variableNames = QStringLiteral("Client Name, Amount");
            v.formulaRules = QStringLiteral("GST = Amount * 18%\nTotal = Amount + GST");
            v.selectedCollections = {QStringLiteral("Clients")};
        });
        // Built after the edit and shown with its events processed, so the first layout of the
        // 1000 clients stays out of the timed loops.
        column = LivePreviewPanel::inScrollArea(state, nullptr);
        column->resize(330, 700);
        column->show();
        QCoreApplication::processEvents();
    }
    // Runs before the members are destroyed, so the panel goes while the state it was given still
    // exists.
    ~Fixture() { delete column; }
};

void BM_LivePreviewRefreshAfterTyping1000Records(benchmark::State& bench) {
    Fixture f;
    int typed = 0;
    for (auto _ : bench) {
        // The count goes up each time, so every edit stores a new value, from 1 to 50.
        f.state.edit([&](BuilderEditorValues& v) { v.inputValues[QStringLiteral("Amount")] = QString::number(++typed); });
        // Events are processed inside the loop so that posted redraw and layout work counts
        // towards the time.
        QCoreApplication::processEvents();
    }
    bench.counters["cards"] = f.column->findChild<LivePreviewPanel*>()->recordCardCount();
}
BENCHMARK(BM_LivePreviewRefreshAfterTyping1000Records)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_LivePreviewNewRecords1000(benchmark::State& bench) {
    Fixture f;
    bool suppliers = false;
    for (auto _ : bench) {
        // The fixture starts on Clients, so the first flip picks Suppliers and each pass swaps the
        // whole set of 1000 for the other.
        suppliers = !suppliers;
        f.state.edit([&](BuilderEditorValues& v) {
            v.selectedCollections = {suppliers ? QStringLiteral("Suppliers") : QStringLiteral("Clients")};
        });
        QCoreApplication::processEvents();
    }
    bench.counters["cards"] = f.column->findChild<LivePreviewPanel*>()->recordCardCount();
}
BENCHMARK(BM_LivePreviewNewRecords1000)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks<QApplication>(argc, argv); }
