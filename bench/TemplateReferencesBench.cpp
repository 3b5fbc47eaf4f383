// links: nubo_builder_editor
// Reading the reference templates of an AI template draft: five 20-page PDFs,
// each giving its first three pages as PNGs and the text of all 20 pages,
// read side by side on the thread pool. And the prompt for outside AI sites
// over 1,000 source records of 1 KB, which the model panel's cost line builds
// again on each refresh.
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/output/template/ExternalAIPrompt.h"
#include "builder/output/template/ReferenceTemplates.h"
#include "core/Defaults.h"
#include "support/BenchmarkMain.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace nubo;

namespace {

// A text-heavy Letter page: a heading, a table of 30 rows and a footer.
void writeReference(const QString& path, int pages) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) writer.newPage();
        painter.fillRect(QRectF(0, 0, 612, 40), QColor(88, 70, 200));
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 18, QFont::Bold));
        painter.drawText(QPointF(48, 80), QStringLiteral("INVOICE INV-%1").arg(page + 1));
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        for (int row = 0; row < 30; ++row)
            painter.drawText(QPointF(48, 120 + row * 18),
                             QStringLiteral("Line %1 · Consulting hours · 4 × 150.00 · 600.00").arg(row + 1));
        painter.drawText(QPointF(48, 760), QStringLiteral("Payment due within 30 days. Page %1").arg(page + 1));
    }
}

void BM_ReferencesFromFivePdfsOf20Pages(benchmark::State& state) {
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        paths << dir.filePath(QStringLiteral("reference-%1.pdf").arg(i));
        writeReference(paths.last(), 20);
    }
    referenceTemplates::ReferenceMaterial material;
    for (auto _ : state) material = referenceTemplates::readReferenceMaterial(paths, {}).result();
    qsizetype bytes = 0;
    for (const auto& image : material.images) bytes += image.data.size();
    state.counters["images"] = double(material.images.size());
    state.counters["png_kb"] = double(bytes) / 1024;
    state.counters["text_kchars"] = double(material.text.size()) / 1000;
}
BENCHMARK(BM_ReferencesFromFivePdfsOf20Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExternalPromptWith1000RecordsOf1KB(benchmark::State& state) {
    QList<Clip> clips;
    for (int i = 0; i < 1000; ++i) {
        Clip clip;
        clip.key = QStringLiteral("/client-%1").arg(i);
        clip.name = QStringLiteral("Client %1").arg(i);
        clip.group = QStringLiteral("Clients");
        clip.text = QString(1024, u'x');
        if (i % 10 == 0) clip.files = {QStringLiteral("/media/logo-%1.png").arg(i)};
        clips << clip;
    }
    Defaults defaults;
    AIUtilityBuilderState editor(QStringLiteral("Invoice Maker"), defaults, [clips] { return clips; });
    editor.edit([](BuilderEditorValues& v) {
        v.selectedCollections = {QStringLiteral("Clients")};
        v.variableNames = QStringLiteral("Client Name, Amount");
        v.formulaRules = QStringLiteral("GST = Amount * 18%\nTotal = Amount + GST");
        v.prompt = QStringLiteral("Invoice for {{clientname}}: {{total}}");
    });
    qsizetype characters = 0;
    for (auto _ : state) characters = externalAIPrompt::makeExternalAIPrompt(editor).size();
    state.counters["prompt_kchars"] = double(characters) / 1000;
}
BENCHMARK(BM_ExternalPromptWith1000RecordsOf1KB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks<QGuiApplication>(argc, argv); }
