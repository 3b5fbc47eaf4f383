// links: nubo_builder_output
// Builder output documents: a 50-page PDF (about 1,750 body lines at 11 pt)
// over a 3-page PDF background, how long the main thread stalls while one is
// drawn in the background, and filling a template with 1 MB of values.
#include "builder/commands/BuilderTemplateRendering.h"
#include "builder/output/AITextPDFCanvas.h"
#include "support/BenchmarkMain.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace nubo;

namespace {

// Each i with i % 50 == 10 puts a two-line table head before its own line. With count 1700 that is
// i = 10, 60, ... 1660, so 34 heads and 1,700 + 68 = 1,768 lines.
QString invoiceLines(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 10) lines << QStringLiteral("| Item | Qty | Price |") << QStringLiteral("|---|---|---|");
        lines << QStringLiteral("Line %1: 3 × service hours at ₹1,250.00, delivered on schedule").arg(i);
    }
    return lines.join(u'\n');
}

// The file lies in `dir`, so the caller must keep `dir` alive while the path is in use. On return
// the painter is destroyed before the writer, which ends the document, so the path leads to a
// finished PDF.
QString backgroundPdf(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("letterhead.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    // At 72 dpi one unit is one point, so a Letter page is 612 by 792 units, the scale the
    // coordinates below are given in.
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < 3; ++page) {
        // The writer starts with a page already open. Asking for one on the first turn too would
        // leave a blank page in front and make four.
        if (page > 0) writer.newPage();
        painter.fillRect(QRectF(0, 0, 612, 60), QColor(230, 225, 250));
        painter.drawText(QRectF(48, 760, 300, 20), QStringLiteral("Acme Ltd · letterhead page %1").arg(page + 1));
    }
    return path;
}

QByteArray fiftyPages(const QString& text, const QString& background) {
    return AITextPDFCanvas::makePDF(QStringLiteral("Quarterly statement"), text, background,
                                    QStringLiteral("Bill"), QStringLiteral("Acme Ltd"), 11, false, false, false,
                                    QStringLiteral("Ink"), std::nullopt);
}

void BM_MakePDF50PagesWithBackground(benchmark::State& state) {
    QTemporaryDir dir;
    const QString background = backgroundPdf(dir);
    const QString text = invoiceLines(1700);
    qsizetype bytes = 0;
    // Text and background are made before the loop, so a round times the drawing alone.
    for (auto _ : state) bytes = fiftyPages(text, background).size();
    state.counters["pdf_kb"] = double(bytes) / 1024;
}
BENCHMARK(BM_MakePDF50PagesWithBackground)->Unit(benchmark::kMillisecond)->Iterations(3);

// The longest gap between two turns of the main event loop while the same
// document is drawn on a worker thread.
void BM_MainThreadStallDuringPDF(benchmark::State& state) {
    QTemporaryDir dir;
    const QString background = backgroundPdf(dir);
    const QString text = invoiceLines(1700);
    double longest = 0;
    for (auto _ : state) {
        QObject context;
        QEventLoop loop;
        QElapsedTimer sinceLast;
        QTimer tick;
        // Even an idle loop shows gaps of about 1 ms, so that is the floor of the result. A main
        // thread held for 40 ms shows up as a gap of at least 40.
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, double(sinceLast.nsecsElapsed()) / 1e6);
            sinceLast.restart();
        });
        // The clock starts before the call below, so the time that call itself holds the main
        // thread counts in the first gap.
        sinceLast.start();
        tick.start();
        // The callback has to arrive once loop.exec() is running, because quit() does nothing to a
        // loop that has not started. It captures the local loop by reference, so it must not come
        // after the round has ended.
        AITextPDFCanvas::makePDFInBackground(QStringLiteral("Quarterly statement"), text, background,
                                             QStringLiteral("Bill"), {}, 11, false, false, false,
                                             QStringLiteral("Ink"), std::nullopt, &context,
                                             [&](const QByteArray&) { loop.quit(); });
        loop.exec();
    }
    state.counters["longest_stall_ms"] = longest;
}
// Wall time is needed here, as the main thread mostly waits and its CPU time would leave out the
// worker's drawing.
BENCHMARK(BM_MainThreadStallDuringPDF)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The bare template is about 23 KB and the values add 1,000 × 1,024 characters, so an "output_kb"
// near 1,000 shows that the placeholders were filled.
void BM_LocalTemplateWith1MBOfValues(benchmark::State& state) {
    QMap<QString, QString> values;
    QString templateText;
    for (int i = 0; i < 1000; ++i) {
        values.insert(QStringLiteral("Field %1").arg(i), QString(1024, QChar(u'a' + i % 26)));
        templateText += QStringLiteral("Field %1: {{field%1}}\n").arg(i);
    }
    qsizetype size = 0;
    for (auto _ : state)
        size = renderLocalTemplate(templateText, QStringLiteral("Acme Ltd"), QStringLiteral("records"), values).size();
    state.counters["output_kb"] = double(size) / 1024;
}
BENCHMARK(BM_LocalTemplateWith1MBOfValues)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return nubo::bench::runBenchmarks<QGuiApplication>(argc, argv);
}
