#pragma once

#include <QString>

#include <atomic>
#include <functional>

class QObject;
class QTimer;

namespace nubo {

// A file the user asked for (a saved copy, an export), written on the worker
// pool while the window goes on. Every way out of the program lets the writes
// under way end within a bound, then stops the rest: each removes its
// unfinished file, and what was not written is named on stderr, as the
// stores' unsaved files are. A write not started by then never starts. Only a
// kill leaves an unfinished file, for the next start (AtomicFile's journal).
// Made on the window's thread and shared with the worker that writes.
class RunningWrite {
public:
    // How long the quit lets the writes under way run before it stops them,
    // and how long a stopped one may take to remove what it made: the two
    // keep the quit within two seconds even with a large file on its way,
    // leaving the rest for closing the window on a loaded machine (where that
    // alone took a quarter of a second at a load of 15).
    static constexpr int quitBoundMs = 500;
    static constexpr int stopBoundMs = 500;

    // Why a copy the way out stopped was not made.
    static inline const QString copyCutShort = QStringLiteral("Nubo quit before the copy was whole.");

    // The write of `path`, registered from now on and not started yet.
    explicit RunningWrite(QString path);
    // The same for work of many files (a batch), which a way out names as
    // `notSaved` says, a sentence after "Nubo: ", in place of one path.
    RunningWrite(QString path, QString notSaved);
    ~RunningWrite();
    RunningWrite(const RunningWrite&) = delete;
    RunningWrite& operator=(const RunningWrite&) = delete;

    const QString& path() const { return m_path; }

    // On the worker: runs `work`, which says whether the file is whole, unless
    // the way out has begun; false when the file was not written.
    bool run(const std::function<bool()>& work);
    // Asked by the work between pieces: once set, it stops and removes what it made.
    const std::atomic<bool>& stopped() const { return m_stopped; }

    // 0-100 of the work, set by it as it goes.
    void setPercent(int percent) { m_percent.store(percent); }
    int percent() const { return m_percent.load(); }
    // Calls `shown` on `context`'s thread with the percentage each time it
    // changes, until the returned timer goes (deleted by the caller, or with `context`).
    QTimer* watch(QObject* context, std::function<void(int percent)> shown) const;

    // The way out: waits up to `boundMs` for the writes under way (started or
    // still queued) to end, stops the rest and waits up to `stopMs` for those
    // running to go, then names on stderr each file that was not written.
    static void finishAll(int boundMs = quitBoundMs, int stopMs = stopBoundMs);

private:
    enum class State { waiting, running, ended };

    const QString m_path;
    const QString m_notSaved;   // what a way out says of it
    State m_state = State::waiting;   // under the registry's lock
    bool m_written = false;           // the same
    bool m_named = false;             // the same: said on a way out
    std::atomic<bool> m_stopped{false};
    std::atomic<int> m_percent{0};
};

}  // namespace nubo
