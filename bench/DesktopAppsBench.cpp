// links: nubo_apps
// The installed-application scan (off the main thread, after every sign-in),
// the shortcut sync that follows it, the Desktop apps page's filter per
// keystroke, and scrolling a list of media tiles.
#include "apps/desktop/DesktopAppCatalog.h"
#include "apps/desktop/DesktopAppShortcuts.h"
#include "apps/desktop/DesktopAppsModel.h"
#include "apps/media/MediaPreview.h"
#include "support/BenchmarkMain.h"
#include "support/GeneratedShortcuts.h"
#include "trigger/DesktopEntry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using namespace nubo;

const QStringList words{"Studio", "Mail", "Notes", "Paint", "Terminal", "Viewer", "Music", "Calendar", "Backup",
                        "Editor", "Maps", "Chat", "Recorder", "Player", "Office"};

// The second word moves on only every seventh index, so first and last words pair up differently
// along the list: i = 16 gives words[1] and words[2], "Mail 16 Notes". The number in the middle
// keeps every name unique.
QString appName(int i) { return words[i % words.size()] + QStringLiteral(" %1 ").arg(i) + words[(i / 7) % words.size()]; }

// `count` launchers in a system-like folder, a few in subfolders, some localised.
struct ApplicationTree {
    // Deletes the launchers with the tree, so a tree must outlive each scan that reads it.
    QTemporaryDir temp;
    explicit ApplicationTree(int count) {
        for (int i = 0; i < count; ++i) {
            // Every tenth launcher goes one level deeper, 50 of 500, so a scan given only folder()
            // has to descend to find them.
            const QString folder = temp.filePath(i % 10 == 0 ? "applications/vendor" : "applications");
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/org.bench.App%1.desktop").arg(i));
            file.open(QIODevice::WriteOnly);
            // Each arg() call fills every occurrence of the lowest marker left: the name lands in
            // both Name lines, then the index in Exec and Icon, then the optional last line. %U
            // stays as it is because it is not a numbered marker. With 500 launchers, 20 carry
            // NoDisplay=true.
            file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nName[de]=%1 DE\nGenericName=Tool\n"
                                      "Comment=A benchmark application with a longer comment line\nExec=app%2 %U\n"
                                      "Icon=app%2\nCategories=Utility;\nMimeType=text/plain;\n%3")
                           .arg(appName(i))
                           .arg(i)
                           .arg(i % 25 == 0 ? "NoDisplay=true\n" : "")
                           .toUtf8());
        }
    }
    QString folder() const { return temp.filePath("applications"); }
    // Makes these the only application folders a scan reads.
    void useAsApplicationFolders() const {
        // This is the parent of folder(), since launchers are looked up in an "applications"
        // folder below each data directory. The second variable names a folder that is not
        // created, which keeps the user's own launchers out. Both settings last for the whole
        // process, so each benchmark that relies on them sets its own.
        qputenv("XDG_DATA_DIRS", temp.path().toUtf8());
        qputenv("XDG_DATA_HOME", temp.filePath("none").toUtf8());
    }
};

void scan500(benchmark::State& state) {
    const ApplicationTree tree(500);
    qsizetype found = 0;
    // The German locale makes the Name[de] lines matter, as de_DE matches a plain de entry.
    for (auto _ : state) found = DesktopAppCatalog::discover({tree.folder()}, QStringLiteral("de_DE.UTF-8")).size();
    state.SetLabel(QStringLiteral("%1 apps listed").arg(found).toStdString());
}
BENCHMARK(scan500)->Unit(benchmark::kMillisecond);

// The longest gap between two turns of the main loop while a scan of 500 runs.
void mainThreadDuringScan(benchmark::State& state) {
    const ApplicationTree tree(500);
    tree.useAsApplicationFolders();
    double longest = 0;
    for (auto _ : state) {
        DesktopAppCatalog catalog;
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            // Nanoseconds become milliseconds here: ticks at 3,000,000 and 10,500,000 ns count as
            // a gap of 7.5. The timer fires every millisecond, so an idle loop still reads about
            // 1.
            longest = std::max(longest, (now - last) / 1e6);
            last = now;
        });
        tick.start(1);
        catalog.refresh([&](const QList<DesktopApp>&) { done = true; });
        // Gaps count from the return of refresh(); time spent inside the call itself is not part
        // of the figure.
        last = clock.nsecsElapsed();
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // Adds the stretch after the last tick, or a block in the turn that delivers the result
        // would go unseen.
        longest = std::max(longest, (clock.nsecsElapsed() - last) / 1e6);
    }
    // The maximum is carried across the iterations, so this is the worst gap of them all, not an
    // average.
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(mainThreadDuringScan)->Unit(benchmark::kMillisecond)->Iterations(5);

void sync500Against100k(benchmark::State& state) {
    QList<Clip> clips = bench::generatedShortcuts();
    QList<DesktopApp> apps;
    for (int i = 0; i < 500; ++i)
        apps.append({QStringLiteral("org.bench.App%1").arg(i), appName(i), QStringLiteral("/a/%1.desktop").arg(i), {}});
    // Half of them were synced before.
    clips = desktopAppShortcuts::synced(clips, apps.mid(0, 250));
    qsizetype total = 0;
    // The result is not stored back into clips, so every iteration again meets 250 known and 250
    // new applications.
    for (auto _ : state) total = desktopAppShortcuts::synced(clips, apps).size();
    state.SetLabel(QStringLiteral("%1 shortcuts after").arg(total).toStdString());
}
BENCHMARK(sync500Against100k)->Unit(benchmark::kMillisecond);

void filterPerKeystroke(benchmark::State& state) {
    const ApplicationTree tree(2000);
    tree.useAsApplicationFolders();
    DesktopAppCatalog catalog;
    bool done = false;
    catalog.refresh([&](const QList<DesktopApp>&) { done = true; });
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    DesktopAppsModel model(catalog);
    // A word typed letter by letter, then a second term, and finally an application id in lower
    // case, though the ids are written with a capital A.
    const QStringList typed{"m", "mu", "mus", "musi", "music", "music ", "music 1", "", "org.bench.app1"};
    qsizetype shown = 0;
    for (auto _ : state) {
        for (const QString& query : typed) {
            model.setQuery(query);
            shown = model.currentPage().size();
        }
    }
    // Counts keystrokes, nine per iteration, so the reported rate is per keystroke.
    state.SetItemsProcessed(state.iterations() * typed.size());
    state.SetLabel(QStringLiteral("%1 apps, %2 keystrokes per iteration, last page %3")
                       .arg(catalog.apps().size())
                       .arg(typed.size())
                       .arg(shown)
                       .toStdString());
}
BENCHMARK(filterPerKeystroke)->Unit(benchmark::kMillisecond);

// One frame of a list of 200 media tiles scrolled by 40 pixels: layout and paint.
void scrollMediaTiles(benchmark::State& state) {
    QTemporaryDir media;
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QStringList kinds{"photo.png", "clip.mov", "song.m4a", "notes.pdf"};
    QScrollArea area;
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    for (int i = 0; i < 200; ++i) {
        const QString path = media.filePath(QStringLiteral("%1-").arg(i) + kinds[i % kinds.size()]);
        // Only the photos exist on disk, 50 of the 200 tiles; the other paths point to no file.
        if (path.endsWith(".png")) picture.save(path);
        column->addWidget(new MediaThumb(path));
    }
    area.setWidget(list);
    area.resize(400, 700);
    area.show();
    QImage frame(area.size(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();   // the pictures decode off the main thread
    QScrollBar* bar = area.verticalScrollBar();
    for (auto _ : state) {
        // Jumps back to the top when a full step no longer fits: with a maximum of 100 the
        // positions run 0, 40, 80, 0.
        bar->setValue(bar->value() + 40 > bar->maximum() ? 0 : bar->value() + 40);
        QPainter painter(&frame);
        // Paints the area and its children into the image at once, so the timing does not wait for
        // the window system to ask for a repaint.
        area.render(&painter);
    }
}
BENCHMARK(scrollMediaTiles)->Unit(benchmark::kMillisecond);

}  // namespace

// The media tiles are widgets and need a QApplication; a QCoreApplication would not do.
int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QApplication>(argc, argv); }
