// links: nubo_builder_richtext
// The rich template editor: what one keystroke costs the main thread in a
// large formatted template, including the write-back of its text and RTF, and
// what opening stored RTF costs. Run with QT_QPA_PLATFORM=offscreen.
#include "builder/richtext/RichTemplateEditor.h"
#include "builder/richtext/RichTextDocument.h"
#include "builder/richtext/TemplateRichEditorController.h"
#include "core/RtfCodec.h"
#include "support/BenchmarkMain.h"

#include <QApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace nubo;

namespace {

// A template of about `bytes` characters: paragraphs of plain text with bold
// tokens, italic notes and coloured totals, as invoices and letters have them.
RichText generatedTemplate(qsizetype bytes) {
    RichTextFormat bold;
    bold.bold = true;
    RichTextFormat note;
    note.italic = true;
    note.size = 11;
    RichTextFormat total;
    total.color = RichTextColor{200, 30, 30};
    total.size = 16;
    RichText text;
    qsizetype length = 0;
    for (int line = 0; length < bytes; ++line) {
        const QString plain = QStringLiteral("Line %1: thank you for your order with Café Nubo, dated ").arg(line);
        const QString token = QStringLiteral("{{date}}");
        const QString italic = QStringLiteral(" (see terms)\t");
        const QString amount = QStringLiteral("₹%1.00\n").arg(line * 7);
        text.append(plain);
        text.append(token, bold);
        text.append(italic, note);
        text.append(amount, total);
        length += plain.size() + token.size() + italic.size() + amount.size();
    }
    return text;
}

void KeystrokeIn50KBTemplate(benchmark::State& state) {
    TemplateRichEditorController controller;
    const RichText text = generatedTemplate(50 * 1024);
    RichTemplateEditor editor(&controller, text.plainText(), writeRtf(text));
    editor.resize(700, 500);
    editor.show();
    qsizetype written = 0;
    QObject::connect(&editor, &RichTemplateEditor::templateEdited, &editor,
                     [&](const QString&, const std::optional<QByteArray>& rtf) { written = rtf ? rtf->size() : 0; });
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(editor.document()->characterCount() / 2);
    editor.setTextCursor(cursor);
    bool insert = true;
    for (auto _ : state) {
        // Typing and deleting by turns keeps the template at its size.
        if (insert) editor.insertPlainText(QStringLiteral("x"));
        else editor.textCursor().deletePreviousChar();
        insert = !insert;
    }
    state.counters["rtf_bytes"] = double(written);
}
BENCHMARK(KeystrokeIn50KBTemplate)->Unit(benchmark::kMillisecond);

// About 200 KB of RTF: the writer spends some 1.6 bytes per character of these templates.
QByteArray rtfOfAbout200KB() { return writeRtf(generatedTemplate(200 * 1024 * 5 / 8)); }

void Read200KBRtf(benchmark::State& state) {
    const QByteArray rtf = rtfOfAbout200KB();
    for (auto _ : state) benchmark::DoNotOptimize(TemplateRichEditorController::attributed(rtf));
    state.counters["rtf_bytes"] = double(rtf.size());
}
BENCHMARK(Read200KBRtf)->Unit(benchmark::kMillisecond);

// Reading and laying the result into a document, as opening the editor does.
void Open200KBRtfInDocument(benchmark::State& state) {
    const QByteArray rtf = rtfOfAbout200KB();
    QTextDocument document;
    document.setDefaultFont(defaultTemplateFont());
    for (auto _ : state) setDocumentRichText(document, *TemplateRichEditorController::attributed(rtf));
}
BENCHMARK(Open200KBRtfInDocument)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QApplication>(argc, argv); }
