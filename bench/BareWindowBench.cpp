// links: Qt6::Widgets
// The yardstick for StartUpBench: the start of a bare Qt Widgets window (no
// application code, only the Qt libraries it needs), in a process of its own.
// Prints "window <ms>" on the monotonic clock StartUpBench shares, then quits.
// StartUpBench starts it beside each round; alone it prints one figure.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(920, 660);
    window.show();
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed()) return;
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        std::printf("window %.3f\n", t.tv_sec * 1e3 + t.tv_nsec / 1e6);
        std::fflush(stdout);
        app.quit();
    });
    poll.start();
    return app.exec();
}
