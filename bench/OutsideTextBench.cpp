// links: nubo_platform nubo_ui
// What strangers' words and icon folders cost the window. A page of thirty
// rows, each a code, a name, a two-line summary and three buttons, one of
// whose name and summary hold N characters (a data: URL from a package) and
// whose code N / 100: one relayout and drawing of the page at each of the
// window's three widths; and what a layout's one question of that name's
// label costs (its size hints, asked again by every layout pass around it,
// once for each row a list adds), and opening a combo box's list that holds
// it. Then the desktop's icon theme of 10,000 folders and 50,000 files,
// listed afresh for a page of fifty application icons: the window's longest
// stall meanwhile (`window_stall_ms`) and the time until the page has its
// answer (`answer_ms`).
#include "platform/linux/SystemIconFiles.h"
#include "support/BenchmarkMain.h"
#include "support/StallMeter.h"
#include "ui/ElidedComboBox.h"
#include "ui/ElidedLabel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using namespace nubo;

struct RowPage {
    QWidget page;
    ElidedLabel* longName = nullptr;
    ElidedLabel* longSummary = nullptr;
    ElidedLabel* longCode = nullptr;

    RowPage() {
        auto* rows = new QVBoxLayout(&page);
        for (int i = 0; i < 30; ++i) {
            auto* row = new QHBoxLayout;
            auto* code = new ElidedLabel(QStringLiteral("\\code%1").arg(i));
            auto* name = new ElidedLabel(QStringLiteral("A shortcut's name, number %1").arg(i));
            auto* summary = new ElidedLabel(QStringLiteral("What it expands to, in a few words"), 2);
            row->addWidget(code);
            row->addWidget(name, 1);
            row->addWidget(summary, 1);
            for (const char* action : {"Copy", "Edit", "Delete"}) row->addWidget(new QPushButton(QString::fromLatin1(action)));
            rows->addLayout(row);
            if (i == 3) {
                longName = name;
                longSummary = summary;
                longCode = code;
            }
        }
    }
};

// A data: URL of about `characters` characters.
QString strangersName(qint64 characters) {
    QByteArray noise(characters * 3 / 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(noise.toBase64());
}

void relayoutWithAStrangersName(benchmark::State& state) {
    const QString outside = strangersName(state.range(0));
    RowPage rows;
    rows.longName->setFullText(outside);
    rows.longSummary->setFullText(outside);
    rows.longCode->setFullText(QStringLiteral("\\") + outside.left(state.range(0) / 100 + 10));
    rows.page.resize(700, 900);
    rows.page.show();
    QApplication::processEvents();
    for (auto _ : state) {
        for (const int width : {700, 1060, 1180}) {   // the content beside the sidebar at 920, 1280 and 1400
            rows.page.resize(width, 900);
            rows.page.layout()->activate();
            benchmark::DoNotOptimize(rows.page.grab());
        }
    }
}
BENCHMARK(relayoutWithAStrangersName)->Arg(100)->Arg(10'000)->Arg(700'000)->Unit(benchmark::kMillisecond);

void sizeHintsOfAStrangersName(benchmark::State& state) {
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    auto* name = new ElidedLabel(strangersName(state.range(0)));
    row->addWidget(name);
    page.resize(700, 60);
    page.show();
    QApplication::processEvents();
    for (auto _ : state) {
        benchmark::DoNotOptimize(name->sizeHint());
        benchmark::DoNotOptimize(name->minimumSizeHint());
    }
}
BENCHMARK(sizeHintsOfAStrangersName)->Arg(100)->Arg(10'000)->Arg(700'000)->Unit(benchmark::kMicrosecond);

void comboPopupWithAStrangersName(benchmark::State& state) {
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    auto* box = new ElidedComboBox(12);
    box->addItems({QStringLiteral("Personal"), strangersName(state.range(0)), QStringLiteral("Work")});
    row->addWidget(box);
    page.resize(400, 60);
    page.show();
    QApplication::processEvents();
    for (auto _ : state) {
        box->showPopup();
        QApplication::processEvents();
        benchmark::DoNotOptimize(box->view()->grab());
        box->hidePopup();
        QApplication::processEvents();
    }
}
BENCHMARK(comboPopupWithAStrangersName)->Arg(100)->Arg(700'000)->Unit(benchmark::kMillisecond);

// Two themes alike, taken in turn, so that every lookup lists one afresh.
struct LargeThemes {
    QTemporaryDir home;
    LargeThemes() {
        const QString icons = home.filePath(QStringLiteral("icons"));
        for (const char* theme : {"LargeA", "LargeB"}) {
            const QString root = icons + u'/' + QLatin1String(theme);
            QString index = QStringLiteral("[Icon Theme]\nName=%1\nDirectories=").arg(QLatin1String(theme));
            QString sections;
            for (int folder = 0; folder < 10'000; ++folder) {
                const QString name = QStringLiteral("%1x%1/apps%2").arg(16 + folder % 8 * 16).arg(folder);
                index += (folder ? QStringLiteral(",") : QString()) + name;
                sections += QStringLiteral("[%1]\nSize=%2\nType=Fixed\n").arg(name).arg(16 + folder % 8 * 16);
                if (folder < 5'000) {
                    QDir().mkpath(root + u'/' + name);
                    for (int file = 0; file < 10; ++file)
                        QFile(root + u'/' + name + QStringLiteral("/app-%1-%2.png").arg(folder).arg(file)).open(QIODevice::WriteOnly);
                }
            }
            QFile out(root + QStringLiteral("/index.theme"));
            out.open(QIODevice::WriteOnly);
            out.write((index + u'\n' + sections).toUtf8());
        }
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    }
};

void iconsFromALargeTheme(benchmark::State& state) {
    static LargeThemes themes;
    QStringList names;
    for (int i = 0; i < 50; ++i) names << QStringLiteral("app-%1-3").arg(i * 97);
    bool second = false;
    qint64 longestStall = 0;
    qint64 answered = 0;
    for (auto _ : state) {
        QIcon::setThemeName(second ? QStringLiteral("LargeB") : QStringLiteral("LargeA"));
        second = !second;
        QObject receiver;
        bool done = false;
        bench::StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        findSystemIconFiles(&receiver, names, 48, [&](const QStringList&) { done = true; });
        meter.sample();
        while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        answered += clock.elapsed();
        longestStall = std::max(longestStall, meter.longestMs());
    }
    state.counters["window_stall_ms"] = double(longestStall);
    state.counters["answer_ms"] = double(answered) / double(state.iterations());
}
BENCHMARK(iconsFromALargeTheme)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QApplication>(argc, argv); }
