// links: nubo_platform Qt6::Widgets
// Expansion latency end to end: the Release application signed in, a text
// window in front, and "\ty" + Space typed through XTest from this process.
// Each round is timed from the Space's send to the moment the window's text
// file holds the expansion. The text window stays in front, so of the
// application's own waits only the 20 ms between the deletes and the paste
// apply: 20 ms is the floor.
//
//   tests/support/with-desktop.sh build/bench/bench/ExpansionLatencyBench [--rounds N]
//
// It drives the application and the end-to-end tests' text window with the
// same helpers as those tests.
#include "core/ProfileActivation.h"
#include "e2e/support/NuboApp.h"
#include "support/DesktopTarget.h"

#include <QCoreApplication>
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

int runBenchmark(int rounds) {
    using nubo::test::DesktopTarget;
    using nubo::test::waitUntil;
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("NUBO_DATA_DIR")) {
        std::fprintf(stderr, "run me under tests/support/with-desktop.sh\n");
        return 2;
    }
    Keyboard keyboard;
    if (!keyboard.isOpen()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }

    nubo::e2e::NuboApp app;
    if (!app.start() || !app.registerAccount(QStringLiteral("ann"), QStringLiteral("correct horse")) ||
        !nubo::e2e::NuboApp::waitForProfile(nubo::wexaProfileSlug(QStringLiteral("ann")))) {
        std::fprintf(stderr, "the application did not come up and sign in: %s\n", qPrintable(nubo::e2e::NuboApp::program()));
        return 1;
    }
    DesktopTarget target(QStringLiteral("Latency target"));
    if (!target.start()) {
        std::fprintf(stderr, "the target window did not come up\n");
        return 1;
    }
    auto readAll = [&target] { return target.text().toUtf8(); };

    const QByteArray expected = expansion.toUtf8();
    auto clear = [&] {
        keyboard.chord({XK_Control_L, XK_a});
        keyboard.chord({XK_BackSpace});
        return waitUntil([&] { return readAll().isEmpty(); }, 5000);
    };
    // One round: returns the milliseconds from the Space to the expanded text, or -1.
    auto round = [&](int timeoutMs) -> double {
        keyboard.type({XK_backslash, XK_t, XK_y});
        const auto sent = Clock::now();
        keyboard.chord({XK_space});
        const auto deadline = sent + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            if (readAll() == expected)
                return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            QThread::usleep(100);
        }
        return -1;
    };

    // The first round also waits for the key observer to be installed after sign-in.
    if (round(10000) < 0) {
        std::fprintf(stderr, "no expansion arrived; the window holds \"%s\"\n", readAll().constData());
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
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
                         readAll().constData());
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
    std::printf("median %.1f ms  min %.1f  p10 %.1f  p90 %.1f  max %.1f  (floor of fixed waits: 20 ms)\n", median,
                sorted.front(), at(0.1), at(0.9), sorted.back());

    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication core(argc, argv);
    int rounds = 20;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2)
        if (args[i] == "--rounds") rounds = std::max(1, args[i + 1].toInt());
    return runBenchmark(rounds);
}
