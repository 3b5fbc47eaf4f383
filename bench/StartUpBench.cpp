// links: nubo_app nubo_platform Qt6::Widgets
// Start-up with a large library: from the start of a process to the main
// window on screen, and to "library ready" (the signed-in profile's
// 100,000 shortcuts loaded into the store). Each round is a fresh process that
// builds the real main window over fake desktop services, as main() does,
// with a signed-in account whose profile holds the generated shortcuts.
// Each round also starts BareWindowBench (a bare Qt window, built beside this
// program) as the yardstick of the same machine at the same moment.
// Runs offscreen unless a display is given.
//
//   build/bench/bench/StartUpBench [--rounds N]

#include "app/AppContext.h"
#include "app/MainView.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/ProfileActivation.h"
#include "core/WorkerPool.h"
#include "core/WexaAccountStore.h"
#include "platform/PlatformServices.h"
#include "platform/fake/FakeKeyTap.h"
#include "platform/fake/FakePlatform.h"
#include "support/GeneratedShortcuts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace nubo;

namespace {

// One clock for parent and child: CLOCK_MONOTONIC is system-wide.
double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void prepare(const QString& data, const QString& config) {
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    Defaults defaults(Defaults::defaultFilePath());
    defaults.setBool(WexaAccountStore::signedInKey, true);
    defaults.setString(WexaAccountStore::usernameKey, QStringLiteral("bench"));
    defaults.flush();
    QJsonArray clips;
    for (const Clip& clip : bench::generatedShortcuts()) clips.append(toJson(clip));
    const QString profile = data + QStringLiteral("/Profiles/") + wexaProfileSlug(QStringLiteral("bench"));
    QDir().mkpath(profile);
    QFile file(profile + QStringLiteral("/clips.json"));
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(QJsonDocument(clips).toJson(QJsonDocument::Compact));
}

double residentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    return statm.readAll().split(' ').value(1).toDouble() * 4096 / 1048576.0;
}

// The child: prints "window <ms>" and "ready <ms>" on the shared clock, the
// resident memory at ready and once the work beside the main thread is done,
// and the peak, then quits.
int startOnce(int argc, char** argv) {
    // Where the time to the window goes: loading the program and its libraries,
    // the application object, the long-lived objects, the window's pages.
    std::printf("main %.3f\n", nowMs());
    QApplication app(argc, argv);
    std::printf("application %.3f\n", nowMs());
    PlatformServices platform;
    platform.keyTap = std::make_unique<FakeKeyTap>();
    platform.keySender = std::make_unique<RecordingKeySender>();
    platform.workspace = std::make_unique<FakeWorkspace>();
    platform.pasteboard = std::make_unique<MemoryPasteboard>();
    AppContext context(platform, Defaults::shared());
    std::printf("context %.3f\n", nowMs());
    MainView window(context);
    std::printf("view %.3f\n", nowMs());
    window.resize(MainView::minimumWidth, MainView::minimumHeight);
    window.show();

    DB* db = &context.db();
    bool shown = false;
    bool ready = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!shown && window.windowHandle() && window.windowHandle()->isExposed()) {
            shown = true;
            std::printf("window %.3f\n", nowMs());
        }
        if (!ready && shown && db->isLoaded() && db->clips().size() >= 100'000) {
            ready = true;
            std::printf("ready %.3f\n", nowMs());
            std::printf("resident %.1f\n", residentMb());
        }
        // Settled: the work the load started beside the main thread is done.
        if (ready && QThreadPool::globalInstance()->activeThreadCount() == 0 && workerPool()->activeThreadCount() == 0) {
            std::printf("settled %.1f\n", residentMb());
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("peak %.1f\n", usage.ru_maxrss / 1024.0);
            std::fflush(stdout);
            app.quit();
        }
    });
    poll.start();
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && QByteArray(argv[1]) == "--start") return startOnce(argc, argv);
    QCoreApplication app(argc, argv);
    int rounds = 5;
    if (argc == 3 && QByteArray(argv[1]) == "--rounds") rounds = std::max(1, QByteArray(argv[2]).toInt());

    QTemporaryDir data, config;
    prepare(data.path(), config.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NUBO_DATA_DIR"), data.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    if (!env.contains(QStringLiteral("DISPLAY"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/BareWindowBench");
    if (!QFile::exists(bare)) {
        std::fprintf(stderr, "build the BareWindowBench target too: %s is missing\n", qPrintable(bare));
        return 1;
    }
    const QList<QByteArray> stages = {"main", "application", "context", "view"};
    // Runs one child and reads its "name value" lines; times come back relative to its start.
    const auto runChild = [&env, &stages](const QString& program, const QStringList& arguments) {
        QList<std::pair<QByteArray, double>> figures;
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const double start = nowMs();
        child.start(program, arguments);
        if (!child.waitForFinished(120000)) return figures;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() != 2) continue;
            const double value = words[1].toDouble();
            const bool time = stages.contains(words[0]) || words[0] == "window" || words[0] == "ready";
            figures.append({words[0], time ? value - start : value});
        }
        return figures;
    };

    QList<double> toWindow, toReady, peak, resident, settled, bareWindow;
    QMap<QByteArray, QList<double>> toStage;
    for (int i = 0; i < rounds; ++i) {
        for (const auto& [name, value] : runChild(bare, {}))
            if (name == "window") bareWindow << value;
        for (const auto& [name, value] : runChild(QCoreApplication::applicationFilePath(), {QStringLiteral("--start")})) {
            if (stages.contains(name)) toStage[name] << value;
            else if (name == "window") toWindow << value;
            else if (name == "ready") toReady << value;
            else if (name == "peak") peak << value;
            else if (name == "resident") resident << value;
            else if (name == "settled") settled << value;
        }
    }
    if (toWindow.size() != rounds || toReady.size() != rounds || bareWindow.size() != rounds) return 1;
    const auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("start-up with 100,000 shortcuts, median of %d processes:\n", rounds);
    std::printf("  start to main window on screen: %.0f ms\n", median(toWindow));
    double previous = 0;
    for (const QByteArray& stage : stages) {
        const double at = median(toStage.value(stage));
        std::printf("    %-12s %4.0f ms (+%.0f)\n", stage.constData(), at, at - previous);
        previous = at;
    }
    std::printf("  bare Qt window, same run:       %.0f ms (main window %.1fx)\n", median(bareWindow),
                median(toWindow) / median(bareWindow));
    std::printf("  start to library ready:         %.0f ms\n", median(toReady));
    std::printf("  memory at library ready: resident %.0f MB, settled %.0f MB, peak %.0f MB\n", median(resident),
                median(settled), median(peak));
    return 0;
}
