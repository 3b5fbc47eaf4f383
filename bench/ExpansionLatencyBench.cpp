// links: nubo_platform Qt6::Widgets
// Expansion latency end to end: the Release application signed in, a text
// window in front, and "\ty" + Space typed through XTest from this process.
// Each round is timed from the Space's send to the moment the window's text
// file holds the expansion. The application itself waits 80 ms + 20 ms before
// the paste, so 100 ms is the floor.
//
//   tests/support/with-desktop.sh build/release/bench/ExpansionLatencyBench [--app PATH] [--rounds N]
//
// The text window is this same program started with --target TITLE FILE (the
// end-to-end tests' target: one text field mirrored into a file on every change).
#include "core/ProfileActivation.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString expansion =
    QStringLiteral("Thanks so much for taking the time to help. I really appreciate it! ");

int runTarget(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[3]);
    QPlainTextEdit edit;
    edit.setWindowTitle(QString::fromLocal8Bit(argv[2]));
    edit.resize(480, 240);
    auto save = [&edit, output] {
        QSaveFile file(output);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(edit.toPlainText().toUtf8());
            file.commit();
        }
    };
    QObject::connect(&edit, &QPlainTextEdit::textChanged, &edit, save);
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    save();
    return app.exec();
}

bool run(const QString& program, const QStringList& args, QString* output = nullptr, int timeoutMs = 20000) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output) *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool xdotool(const QStringList& args, QString* output = nullptr) {
    return run(QStringLiteral("xdotool"), args, output);
}

template <class Condition>
bool waitUntil(Condition done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(5);
    }
    return true;
}

quint64 findWindow(const QString& title, int timeoutMs = 20000) {
    QString id;
    if (!run(QStringLiteral("xdotool"), {"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"}, &id,
             timeoutMs))
        return 0;
    return id.section('\n', 0, 0).toULongLong();
}

bool activate(quint64 window) {
    xdotool({"windowactivate", "--sync", QString::number(window)});
    return waitUntil(
        [window] {
            QString out;
            return xdotool({"getwindowfocus"}, &out) && out.toULongLong() == window;
        },
        5000);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keys straight through XTest on one connection: no program started per key.
class Keyboard {
public:
    Keyboard() : m_display(XOpenDisplay(nullptr)) {}
    ~Keyboard() {
        if (m_display) XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }

    // Presses every key of `chord` in order, then releases them in reverse.
    void chord(std::initializer_list<KeySym> keys) {
        std::vector<KeyCode> codes;
        for (KeySym k : keys) codes.push_back(XKeysymToKeycode(m_display, k));
        for (KeyCode c : codes) XTestFakeKeyEvent(m_display, c, True, CurrentTime);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
        XFlush(m_display);
    }
    // Typed like a quick person: a short pause after every key.
    void type(std::initializer_list<KeySym> keys, int pauseMs = 25) {
        for (KeySym k : keys) {
            chord({k});
            XSync(m_display, False);
            QThread::msleep(pauseMs);
        }
    }

private:
    Display* m_display;
};

struct Options {
    QString app;
    int rounds = 20;
};

int runBenchmark(const Options& options) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("NUBO_DATA_DIR")) {
        std::fprintf(stderr, "run me under tests/support/with-desktop.sh\n");
        return 2;
    }
    Keyboard keyboard;
    if (!keyboard.isOpen()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }

    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(options.app, {});
    const quint64 appWindow = app.waitForStarted(20000) ? findWindow(QStringLiteral("Nubo")) : 0;
    if (!appWindow || !activate(appWindow)) {
        std::fprintf(stderr, "the application did not come up: %s\n", qPrintable(options.app));
        return 1;
    }
    // The sign-in screen in "Create account" mode, walked as a person would.
    const QString password = QStringLiteral("correct horse");
    xdotool({"type", "--delay", "25", "ann"});
    xdotool({"key", "Tab"});
    xdotool({"type", "--delay", "25", password});
    xdotool({"key", "Tab"});
    xdotool({"type", "--delay", "25", password});
    xdotool({"key", "Tab"});
    xdotool({"key", "space"});
    const QString clips = qEnvironmentVariable("NUBO_DATA_DIR") + "/Profiles/" + nubo::wexaProfileSlug("ann") + "/clips.json";
    if (!waitUntil([&] { return QFile::exists(clips); }, 15000)) {
        std::fprintf(stderr, "registering did not sign in\n");
        return 1;
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("text.txt"));
    QProcess target;
    target.setProcessChannelMode(QProcess::ForwardedChannels);
    target.start(QCoreApplication::applicationFilePath(), {"--target", "Latency target", file});
    const quint64 targetWindow = target.waitForStarted(20000) ? findWindow(QStringLiteral("Latency target")) : 0;
    if (!targetWindow || !waitUntil([&] { return QFile::exists(file); }, 10000) || !activate(targetWindow)) {
        std::fprintf(stderr, "the target window did not come up\n");
        return 1;
    }

    const QByteArray expected = expansion.toUtf8();
    auto clear = [&] {
        keyboard.chord({XK_Control_L, XK_a});
        keyboard.chord({XK_BackSpace});
        return waitUntil([&] { return readAll(file).isEmpty(); }, 5000);
    };
    // One round: returns the milliseconds from the Space to the expanded text, or -1.
    auto round = [&](int timeoutMs) -> double {
        keyboard.type({XK_backslash, XK_t, XK_y});
        const auto sent = Clock::now();
        keyboard.chord({XK_space});
        const auto deadline = sent + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            if (readAll(file) == expected)
                return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            QThread::usleep(100);
        }
        return -1;
    };

    // The first round also waits for the key observer to be installed after sign-in.
    if (round(10000) < 0) {
        std::fprintf(stderr, "no expansion arrived; the window holds \"%s\"\n", readAll(file).constData());
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < options.rounds; ++i) {
        // Let the previous paste settle (the target asks for the clipboard late), then start clean.
        QThread::msleep(300);
        if (!clear()) {
            std::fprintf(stderr, "the target could not be cleared\n");
            return 1;
        }
        QThread::msleep(100);
        const double ms = round(3000);
        if (ms < 0) {
            std::fprintf(stderr, "round %d: no expansion within 3 s; the window holds \"%s\"\n", i + 1,
                         readAll(file).constData());
            return 1;
        }
        times.push_back(ms);
    }

    std::printf("expansion latency, %d rounds (ms):", int(times.size()));
    for (double t : times) std::printf(" %.1f", t);
    std::printf("\n");
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, size_t(q * (sorted.size() - 1) + 0.5))]; };
    const double median = sorted.size() % 2 ? sorted[sorted.size() / 2]
                                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
    std::printf("median %.1f ms  min %.1f  p10 %.1f  p90 %.1f  max %.1f  (floor of fixed waits: 100 ms)\n", median,
                sorted.front(), at(0.1), at(0.9), sorted.back());

    target.terminate();
    target.waitForFinished(3000);
    app.terminate();
    if (!app.waitForFinished(5000)) app.kill();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--target") return runTarget(argc, argv);

    QCoreApplication core(argc, argv);
    Options options;
    options.app = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../nubo"));
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--app") options.app = args[i + 1];
        else if (args[i] == "--rounds") options.rounds = std::max(1, args[i + 1].toInt());
    }
    return runBenchmark(options);
}
