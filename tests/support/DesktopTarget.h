#pragma once

// Helpers for end-to-end tests that run inside tests/support/with-desktop.sh:
// start nubo-test-target, type into it with xdotool, and poll its text file.
// Header only, so any test folder can include it.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <utility>
#include "support/TestTime.h"

namespace nubo::test {

// Lets the event loop run (queued key reports, clipboard requests) until
// `done` holds or the (scaled) time is up.
template <class Condition>
bool waitUntil(Condition done, int timeoutMs = 5000) {
    QDeadlineTimer deadline(scaledMs(timeoutMs));
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// Runs a program to its end; true when it exits with status 0.
inline bool runTool(const QString& program, const QStringList& args, QString* output = nullptr,
                    int timeoutMs = 10000) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(scaledMs(timeoutMs))) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output) *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// xdotool without --window, so keys go through XTest like a real keyboard.
inline bool xdotool(const QStringList& args, QString* output = nullptr) {
    return runTool(QStringLiteral("xdotool"), args, output);
}

// The first window whose title is exactly `title` (regex specials escaped),
// waiting for it to appear; 0 when none came. Asked again and again rather
// than with `search --sync`: xdotool gives up on the X error of a window that
// goes away while it looks, which a starting application's short-lived
// windows cause on a busy machine.
inline quint64 findWindowByTitle(const QString& title, int timeoutMs, bool onlyVisible = false) {
    QString pattern;
    for (QChar c : title) {
        if (QStringLiteral("\\^$.|?*+()[]{}").contains(c)) pattern += QLatin1Char('\\');
        pattern += c;
    }
    QStringList args{QStringLiteral("search")};
    if (onlyVisible) args << QStringLiteral("--onlyvisible");
    args << QStringLiteral("--name") << QStringLiteral("^%1$").arg(pattern);
    quint64 found = 0;
    waitUntil([&] {
        QString id;
        if (runTool(QStringLiteral("xdotool"), args, &id)) found = id.section(QLatin1Char('\n'), 0, 0).toULongLong();
        return found != 0;
    }, timeoutMs);
    return found;
}

inline quint64 focusedWindow() {
    QString out;
    return xdotool({QStringLiteral("getwindowfocus")}, &out) ? out.toULongLong() : 0;
}

// Brings `window` forward and waits until it has the keyboard focus.
inline bool activateWindow(quint64 window, int timeoutMs = 5000) {
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
    return waitUntil([window] { return focusedWindow() == window; }, timeoutMs);
}

// Ends a program politely, then firmly.
inline void stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(nubo::test::scaledMs(3000))) {
        process.kill();
        process.waitForFinished();
    }
}

// The build folder: test and benchmark programs sit one folder below it
// (tests/, bench/), next to the application and the test target. Found from
// the running program rather than compiled in, so another checkout's build
// reuses the compiler cache.
inline QString buildDir() {
    const QFileInfo self(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    return QDir::cleanPath(self.absolutePath() + QStringLiteral("/.."));
}

// One nubo-test-target window with its text file.
class DesktopTarget {
public:
    explicit DesktopTarget(QString title) : m_title(std::move(title)) {}
    ~DesktopTarget() { stop(); }
    DesktopTarget(const DesktopTarget&) = delete;
    DesktopTarget& operator=(const DesktopTarget&) = delete;

    static QString program() { return buildDir() + "/tests/support/target/nubo-test-target"; }

    // Starts the target and waits until its window exists and has the focus.
    bool start(int timeoutMs = 15000) {
        if (!m_dir.isValid()) return false;
        m_file = m_dir.filePath(QStringLiteral("text.txt"));
        m_process.start(program(), {m_title, m_file});
        if (!m_process.waitForStarted(scaledMs(timeoutMs))) return false;
        m_window = findWindowByTitle(m_title, timeoutMs);
        return m_window != 0 && waitUntil([this] { return QFile::exists(m_file); }, timeoutMs) && focus(timeoutMs);
    }

    // Brings the window forward and waits until it has the keyboard focus.
    bool focus(int timeoutMs = 5000) { return activateWindow(m_window, timeoutMs); }

    void stop() { stopProcess(m_process); }

    quint64 windowId() const { return m_window; }
    qint64 pid() const { return m_process.processId(); }
    const QString& title() const { return m_title; }

    QString text() const {
        QFile file(m_file);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    bool waitForText(const QString& expected, int timeoutMs = 5000) const {
        return waitUntil([&] { return text() == expected; }, timeoutMs);
    }

private:

    QString m_title;
    QTemporaryDir m_dir;
    QString m_file;
    QProcess m_process;
    quint64 m_window = 0;
};

}  // namespace nubo::test
