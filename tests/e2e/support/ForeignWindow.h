#pragma once

#include "support/DesktopTarget.h"

#include <QProcess>
#include <QStringList>

#include <utility>

namespace nubo::e2e {

using namespace nubo::test;

// Another program's window in the test's private desktop (a terminal, a GTK
// dialog), found by its title and typed into like any other application.
class ForeignWindow {
public:
    ForeignWindow(QString program, QStringList args, QString title)
        : m_program(std::move(program)), m_args(std::move(args)), m_title(std::move(title)) {}
    ~ForeignWindow() { stop(); }
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    // Starts the program and waits until its window is shown and has the focus.
    bool start(int timeoutMs = 20000) {
        m_process.start(m_program, m_args);
        if (!m_process.waitForStarted(scaledMs(timeoutMs))) return false;
        m_window = findWindowByTitle(m_title, timeoutMs, /*onlyVisible=*/true);
        return m_window != 0 && focus();
    }

    bool focus(int timeoutMs = 5000) { return activateWindow(m_window, timeoutMs); }

    void stop() { stopProcess(m_process); }

    bool waitForExit(int timeoutMs = 5000) {
        return waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    }
    QString standardOutput() { return QString::fromUtf8(m_process.readAllStandardOutput()); }
    int exitCode() const { return m_process.exitCode(); }

private:
    QString m_program;
    QStringList m_args;
    QString m_title;
    QProcess m_process;
    quint64 m_window = 0;
};

}  // namespace nubo::e2e
