// links: nubo_studio_resizer nubo_studio_cutter nubo_studio_renamer nubo_ui nubo_core
// The studio's media tools: the resizer's shortcut matching and candidate list,
// a batch of ten 24-megapixel photos, the event loop of the resizer page while
// it shows ten 16-megapixel PNGs, the cutter's lists over a large profile,
// the event loop of the cutter page while a video is chosen, while a large
// file is imported and while ffmpeg cuts,
// and the renamer's preview of 10,000 files.
#include "core/WorkerPool.h"
#include "studio/cutter/VideoCutterModel.h"
#include "studio/cutter/VideoCutterPage.h"
#include "studio/renamer/FileRenamerModel.h"
#include "studio/resizer/MediaResizerModel.h"
#include "studio/resizer/MediaResizerPage.h"
#include "support/BenchmarkMain.h"
#include "support/StallMeter.h"
#include "support/GeneratedShortcuts.h"
#include "support/TestVideoClip.h"
#include "ui/FileChooser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <sys/resource.h>

namespace {

using namespace nubo;

struct NoFiles : FileChooser {
    QStringList answer;
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return answer; }
};

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void resizerMatchPerKeystroke(benchmark::State& state) {
    NoFiles files;
    MediaResizerModel model(bench::generatedShortcuts(), QDir::tempPath(), {}, files);
    const QString typed = QStringLiteral("invoice1234");
    int i = 0;
    for (auto _ : state) {
        model.command = typed.left(1 + i++ % typed.size());
        benchmark::DoNotOptimize(model.matchedClips());
    }
}
BENCHMARK(resizerMatchPerKeystroke)->Unit(benchmark::kMillisecond);

void resizerShortcutMenu(benchmark::State& state) {
    QList<Clip> clips = bench::generatedShortcuts();
    for (int i = 0; i < 20'000; ++i)
        clips[i * 5].files = {QStringLiteral("/home/u/.local/share/Nubo/Attachments/%1.jpg").arg(i)};
    NoFiles files;
    MediaResizerModel model(clips, QDir::tempPath(), {}, files);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.candidateShortcuts());
    state.counters["candidates"] = double(model.candidateShortcuts().size());
}
BENCHMARK(resizerShortcutMenu)->Unit(benchmark::kMillisecond);

void resizerTenLargePhotos(benchmark::State& state) {
    QTemporaryDir dir;
    QImage photo(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&photo);
    painter.fillRect(photo.rect(), QLinearGradient(0, 0, 6000, 4000));
    for (int i = 0; i < 200; ++i)
        painter.fillRect(QRect(i * 30, i * 20, 400, 300), QColor::fromHsv(i * 7 % 360, 200, 220));
    painter.end();
    QList<Clip> clips;
    for (int i = 0; i < 10; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        photo.save(path, "JPEG", 90);
        clips.append(Clip{.key = QStringLiteral("/p%1").arg(i), .files = {path}});
    }
    photo = QImage();
    NoFiles files;
    int saved = 0;
    MediaResizerModel model(clips, dir.filePath("Attachments"), {[&](const Clip&) { return ++saved > 0; }, {}, {}, {}},
                            files);
    model.command = QStringLiteral("p0&p1&p2&p3&p4&p5&p6&p7&p8&p9");
    model.loadTypedShortcuts();
    model.setSize(1080, 1350, QStringLiteral("4:5"));
    for (auto _ : state) {
        model.resizeSelected();
        while (model.busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    state.counters["images"] = double(model.outputPaths().size());
    state.counters["peakMB"] = double(peakMegabytes());
}
BENCHMARK(resizerTenLargePhotos)->Unit(benchmark::kMillisecond)->Iterations(2);

// The longest gap between 1 ms timer ticks on the resizer page over what a
// user does with ten 4000 × 4000 PNGs: Load, three setting changes, and
// "Resize & save file" to its end, each step until its pictures are shown
// (the pool's work done and delivered). A fresh page each round: the pictures
// of a first Load are not known yet.
void resizerPageEventLoopWithLargeImages(benchmark::State& state) {
    QTemporaryDir dir;
    QImage picture(4000, 4000, QImage::Format_RGB32);
    QList<Clip> clips;
    QStringList codes;
    for (int i = 0; i < 10; ++i) {
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QLinearGradient(0, 0, 4000, 4000));
        for (int j = 0; j < 200; ++j)
            painter.fillRect(QRect(j * 20, (j * 37 + i * 300) % 4000, 400, 300), QColor::fromHsv((i * 40 + j * 7) % 360, 200, 220));
        painter.end();
        const QString path = dir.filePath(QStringLiteral("picture%1.png").arg(i));
        picture.save(path);
        clips.append(Clip{.key = QStringLiteral("/p%1").arg(i), .files = {path}});
        codes.append(QStringLiteral("p%1").arg(i));
    }
    picture = QImage();
    NoFiles files;
    int round = 0;
    qint64 worst = 0;
    for (auto _ : state) {
        const QString attachments = dir.filePath(QStringLiteral("Attachments%1").arg(round++));
        MediaResizerPage page(clips, attachments,
                              {[](const Clip&) { return true; }, {},
                               [](const Clip& clip, QObject*, auto landed) { landed(true, clip.files); }, {}},
                              files);
        page.resize(1280, 810);
        page.show();
        const auto settle = [&] {
            QEventLoop loop;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (!page.model().busy() && workerPool()->waitForDone(0)) loop.quit();
            });
            poll.start(5);
            loop.exec();
            QTimer::singleShot(100, &loop, &QEventLoop::quit);   // what the finished work delivers
            loop.exec();
        };
        const auto press = [&](const QString& name) {
            for (QAbstractButton* button : page.findChildren<QAbstractButton*>())
                if (button->accessibleName() == name || button->text() == name) return button->click();
            state.SkipWithError("a button of the page is missing");
        };
        settle();
        bench::StallMeter meter;
        for (QLineEdit* field : page.findChildren<QLineEdit*>())
            if (field->accessibleName() == u"Shortcut") field->setText(codes.join(u'&'));
        press(QStringLiteral("Load"));
        meter.sample();
        settle();
        for (const char* ratio : {"Aspect 1:1", "Aspect 16:9"}) {
            press(QString::fromLatin1(ratio));
            meter.sample();
            settle();
        }
        for (QPushButton* button : page.findChildren<QPushButton*>())
            if (button->text() == u"Size presets") button->menu()->actions().value(3)->trigger();   // 1080 × 1350
        meter.sample();
        settle();
        page.findChild<QComboBox*>()->setCurrentIndex(2);   // Save to Desktop
        for (QAbstractButton* button : page.findChildren<QAbstractButton*>())
            if (button->text().startsWith(u"Resize &")) button->click();
        meter.sample();
        settle();
        worst = std::max(worst, meter.longestMs());
        state.SetLabel(page.model().message().toStdString());
        QDir(attachments).removeRecursively();
    }
    state.counters["longestStallMs"] = double(worst);
    state.counters["peakMB"] = double(peakMegabytes());
}
BENCHMARK(resizerPageEventLoopWithLargeImages)->Unit(benchmark::kMillisecond)->Iterations(3);

void cutterLists(benchmark::State& state) {
    QTemporaryDir dir;
    QList<Clip> clips = bench::generatedShortcuts();
    for (int i = 0; i < 30'000; ++i) {
        const QString path = dir.filePath(QStringLiteral("clip%1.%2").arg(i).arg(i % 3 == 0 ? "mp4" : "png"));
        if (i % 10 == 0)
            QFile(path).open(QIODevice::WriteOnly);   // a tenth of the attachments still exist
        clips[i * 3].files = {path};
    }
    NoFiles files;
    VideoCutterModel model(clips, dir.path(), {}, files);
    const bool firstBuild = state.range(0) == 0;
    for (auto _ : state) {
        if (firstBuild)
            model.setMediaTypeFilter(QStringLiteral("Videos"));   // drops the existence cache
        benchmark::DoNotOptimize(model.filteredShortcutClips());
        benchmark::DoNotOptimize(model.candidatePaths());
    }
    state.SetLabel(firstBuild ? "first build" : "redraw");
}
BENCHMARK(cutterLists)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The longest gap between 1 ms timer ticks while ffmpeg cuts 30 s of a
// 2-minute 1080p clip on the cutter page, whose library also holds six 12 MP
// photos. The loop sleeps between events, as the application's does.
void cutterEventLoopWhileCutting(benchmark::State& state) {
    QTemporaryDir dir;
    const QString source = dir.filePath("long.mp4");
    if (!test::ffmpegWrote({"-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=30:duration=120", "-c:v", "mpeg4",
                            "-q:v", "8"},
                           source)) {
        state.SkipWithError("ffmpeg could not make the source clip");
        return;
    }
    NoFiles files;
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    for (int i = 0; i < 6; ++i) {
        files.answer.append(dir.filePath(QStringLiteral("photo%1.jpg").arg(i)));
        photo.save(files.answer.back(), "JPEG", 90);
    }
    files.answer.append(source);
    VideoCutterPage page({}, dir.filePath("Attachments"), {[](const Clip&, QObject*, auto landed) { landed(QString()); return true; }, {}, {}}, files);
    page.resize(1400, 860);
    page.show();
    VideoCutterModel& model = page.model();
    model.setMediaTypeFilter(QStringLiteral("All"));
    model.importMedia();   // selects the video, the last one
    QEventLoop settle;   // the player opens the video and the page draws
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    for (auto _ : state) {
        model.setStart(45);
        model.setEnd(75);
        QEventLoop loop;
        QObject::connect(&model, &VideoCutterModel::changed, &loop, [&] {
            if (!model.busy()) loop.quit();
        });
        bench::StallMeter meter;
        model.cut();
        if (model.busy()) loop.exec();
        // What the page does with the finished cut (the player takes the new file) counts too.
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["longestStallMs"] = double(meter.longestMs());
    }
    state.SetLabel(model.message().toStdString());
}
BENCHMARK(cutterEventLoopWhileCutting)->Unit(benchmark::kMillisecond)->Iterations(1);

// The longest gap between 1 ms timer ticks on the cutter page from choosing
// a 30-second 1080p video until its length is known and the player shows it;
// each round alternates between two copies, so the player changes clip.
void cutterEventLoopWhileChoosingAVideo(benchmark::State& state) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.mp4");
    if (!test::ffmpegWrote({"-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=30:duration=30", "-c:v", "mpeg4",
                            "-q:v", "8"},
                           first) ||
        !QFile::copy(first, dir.filePath("second.mp4"))) {
        state.SkipWithError("ffmpeg could not make the source clip");
        return;
    }
    NoFiles files;
    VideoCutterPage page({}, dir.filePath("Attachments"), {[](const Clip&, QObject*, auto landed) { landed(QString()); return true; }, {}, {}}, files);
    page.resize(1400, 860);
    page.show();
    QEventLoop settle;   // the page's first paint is not part of choosing a video
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    VideoCutterModel& model = page.model();
    int round = 0;
    qint64 worst = 0;
    for (auto _ : state) {
        const QString source = dir.filePath(round++ % 2 ? "second.mp4" : "first.mp4");
        QEventLoop loop;
        QObject::connect(&model, &VideoCutterModel::changed, &loop, [&] {
            if (model.duration() > 0) loop.quit();
        });
        bench::StallMeter meter;
        model.selectMedia(source);
        meter.sample();
        if (!(model.duration() > 0)) loop.exec();
        // The player opening the new clip counts too.
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        worst = std::max(worst, meter.longestMs());
    }
    state.counters["longestStallMs"] = double(worst);
}
BENCHMARK(cutterEventLoopWhileChoosingAVideo)->Unit(benchmark::kMillisecond)->Iterations(8);

// The longest gap between 1 ms timer ticks while the cutter imports a 512 MB
// file into the attachment folder, from the pick until the copy is listed.
void cutterEventLoopWhileImportingALargeFile(benchmark::State& state) {
    QTemporaryDir dir;
    NoFiles files;
    {
        QFile large(dir.filePath("large.bin"));
        large.open(QIODevice::WriteOnly);
        const QByteArray block(1 << 20, 'v');
        for (int i = 0; i < 512; ++i)
            large.write(block);
        files.answer = {large.fileName()};
    }
    qint64 worst = 0;
    int round = 0;
    for (auto _ : state) {
        const QString attachments = dir.filePath(QStringLiteral("Attachments%1").arg(round++));
        VideoCutterModel model({}, attachments, {}, files);
        model.setMediaTypeFilter(QStringLiteral("All"));
        QEventLoop loop;
        bench::StallMeter meter([&] {
            if (!model.importedPaths().isEmpty() || model.message().startsWith("Could not"))
                loop.quit();
        });
        model.importMedia();
        meter.sample();
        if (model.importedPaths().isEmpty())
            loop.exec();
        worst = std::max(worst, meter.longestMs());
        state.SetLabel(model.message().toStdString());
        QDir(attachments).removeRecursively();
    }
    state.counters["longestStallMs"] = double(worst);
}
BENCHMARK(cutterEventLoopWhileImportingALargeFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void renamerPreviews(benchmark::State& state) {
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 10'000; ++i)
        paths.append(dir.filePath(QStringLiteral("Holiday Photo %1.JPG").arg(i)));
    NoFiles files;
    FileRenamerModel model(files);
    for (const QString& path : std::as_const(paths))
        QFile(path).open(QIODevice::WriteOnly);
    model.addFiles(paths);
    model.setInputs({QStringLiteral("Title Case"), {}, {}, QStringLiteral("1")});
    for (auto _ : state)
        benchmark::DoNotOptimize(model.previews());
}
BENCHMARK(renamerPreviews)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QApplication>(argc, argv); }
