// links: nubo_builder_editor
// The builder editor over a large profile (100,000 shortcuts in 1,000
// collections): opening the Collection step, one redraw after an edit, a prompt
// keystroke with a 200 KB rich template, and a 10,000-entry collection menu.
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderCollectionStep.h"
#include "builder/editor/CollectionMultiSelectDropdown.h"
#include "core/Defaults.h"
#include "core/RichText.h"
#include "core/RtfCodec.h"
#include "support/BenchmarkMain.h"
#include "support/GeneratedShortcuts.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace nubo;

namespace {

// The list is built on the first call and kept. Returning it by value is cheap, since QList shares
// its data until a copy is changed.
QList<Clip> profileShortcuts() {
    static const QList<Clip> clips = [] {
        auto list = bench::generatedShortcuts();
        // Padding to four digits gives names such as "Collection 0001", which chooseCollections()
        // spells out and must match. Each collection receives 100 of the 100,000 shortcuts.
        for (int i = 0; i < list.size(); ++i) list[i].group = QStringLiteral("Collection %1").arg(i % 1000, 4, 10, QChar(u'0'));
        return list;
    }();
    return clips;
}

// An app with three chosen collections and a few picks.
void chooseCollections(AIUtilityBuilderState& state) {
    state.edit([](BuilderEditorValues& v) {
        // The list and the comma-separated text name the same collections and have to be changed
        // together.
        v.selectedCollections = {QStringLiteral("Collection 0001"), QStringLiteral("Collection 0002"),
                                 QStringLiteral("Collection 0003")};
        v.collectionsText = QStringLiteral("Collection 0001, Collection 0002, Collection 0003");
    });
    state.runWatches();
}

void BM_OpenCollectionStep(benchmark::State& st) {
    Defaults defaults;
    AIUtilityBuilderState state(QStringLiteral("Invoice"), defaults, profileShortcuts);
    chooseCollections(state);
    BuilderEditorHost host;
    for (auto _ : st) {
        BuilderCollectionStep step(state, host);
        step.resize(900, 700);
        step.show();
        // Delivers the events that show() queued, so that the repaint after it draws a step that
        // has been laid out. Building and destroying the step are timed as well.
        QCoreApplication::processEvents();
        step.repaint();
    }
}
BENCHMARK(BM_OpenCollectionStep)->Unit(benchmark::kMillisecond);

void BM_CollectionStepRedraw(benchmark::State& st) {
    Defaults defaults;
    AIUtilityBuilderState state(QStringLiteral("Invoice"), defaults, profileShortcuts);
    chooseCollections(state);
    BuilderEditorHost host;
    BuilderCollectionStep step(state, host);
    step.resize(900, 700);
    step.show();
    QCoreApplication::processEvents();
    // Counts up so that each round stores a new value and the edit is a real change.
    int n = 0;
    for (auto _ : st) {
        // One alias keystroke: the state changes, the step shows it.
        state.edit([&](BuilderEditorValues& v) { v.collectionValues.insert(QStringLiteral("Collection 0001"), QString::number(++n)); });
        state.runWatches();
        // Unlike update(), repaint() draws at once, which keeps the painting inside the round.
        step.repaint();
    }
}
BENCHMARK(BM_CollectionStepRedraw)->Unit(benchmark::kMillisecond);

void BM_PromptKeystrokeWithLargeRichTemplate(benchmark::State& st) {
    RichText text;
    RichTextFormat bold;
    bold.bold = true;
    // Each pass adds 53 characters, 42 plain and 11 bold, so the loop ends after 3,774 lines with
    // 200,022 characters and a change of format twice in every line.
    while (text.plainText().size() < 200'000) {
        text.append(QStringLiteral("Line of the invoice template with a token "));
        text.append(QStringLiteral("{{amount}}\n"), bold);
    }
    const auto rtf = writeRtf(text);
    Defaults defaults;
    AIUtilityBuilderState state(QStringLiteral("Invoice"), defaults, profileShortcuts);
    // Prompt and template are set in one edit, so the watches never see one without the other.
    state.edit([&](BuilderEditorValues& v) {
        v.prompt = text.plainText();
        v.templateRTFData = rtf;
    });
    state.runWatches();   // the template matches its prompt and stays
    for (auto _ : st) {
        // The added letter makes the prompt differ from the text in the template, and the watches
        // then run on that difference.
        state.edit([](BuilderEditorValues& v) { v.prompt += u'x'; });
        state.runWatches();
        st.PauseTiming();
        // Takes the letter off and puts the original template back, whatever the watches did to
        // it. Every keystroke thus starts from the same matching pair, and the repair is not
        // timed.
        state.edit([&](BuilderEditorValues& v) {
            v.prompt.chop(1);
            v.templateRTFData = rtf;
        });
        state.runWatches();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_PromptKeystrokeWithLargeRichTemplate)->Unit(benchmark::kMicrosecond);

void BM_OpenTenThousandEntryMenu(benchmark::State& st) {
    QStringList options;
    // With five digits the names sort as text in the same order as their numbers.
    for (int i = 0; i < 10'000; ++i) options << QStringLiteral("Collection %1").arg(i, 5, 10, QChar(u'0'));
    CollectionMultiSelectDropdown dropdown;
    dropdown.setOptions(options);
    // One chosen entry lies near the top and one far down the list.
    dropdown.setSelection({options.at(3), options.at(9000)});
    dropdown.show();
    for (auto _ : st) {
        auto* menu = dropdown.openMenu();
        QCoreApplication::processEvents();
        menu->repaint();
        // Closing is left out of the timing. The events are processed before it resumes, so that
        // work left over from closing does not fall into the next opening.
        st.PauseTiming();
        menu->close();
        QCoreApplication::processEvents();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTenThousandEntryMenu)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks<QApplication>(argc, argv); }
