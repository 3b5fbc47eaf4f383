#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QObject;
class QTimer;

namespace nubo {

// A file the user asked for (a saved copy, an export), written on the worker
// pool while the window goes on. Every way out of the program lets the writes
// under way end within a bound, then stops the rest, and what was not written
// is named on stderr, as the stores' unsaved files are. A write not started by
// then never starts. A stopped write renames nothing from then on, and the way
// out itself removes the files of those that have not ended, however slow the
// disk that holds them up. Only a kill leaves an unfinished file, for the next
// start (AtomicFile's journal). Made on the window's thread and shared with
// the worker that writes.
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

    // Notes `paths` as the write's own: its unfinished file on its way, or the
    // outputs of a batch, which mean nothing until it hands them on. A way out
    // that stops the write removes them, unless the write ended by then. Once
    // that way out has removed what the write had, they go at once and false
    // comes back.
    bool addFiles(const QStringList& paths);
    // They are the write's no more: renamed, removed or handed on.
    void forgetFiles(const QStringList& paths);
    // Gives the write's unfinished file `from` the name `to` by `rename` (0 or
    // the errno), unless the write is stopped: ECANCELED then, and nothing is
    // renamed. Should a way out remove the write's files while the rename is
    // under way, it removes `from`, and `to` when the rename got there first
    // and made that name (ECANCELED as well). A rename that got there first
    // over a file already at `to` keeps it: the write is saved (0).
    int place(const QString& from, const QString& to, const std::function<int()>& rename);

    // 0-100 of the work, set by it as it goes.
    void setPercent(int percent) { m_percent.store(percent); }
    int percent() const { return m_percent.load(); }
    // Calls `shown` on `context`'s thread with the percentage each time it
    // changes, until the returned timer goes (deleted by the caller, or with `context`).
    QTimer* watch(QObject* context, std::function<void(int percent)> shown) const;

    // The way out: waits up to `boundMs` for the writes under way (started or
    // still queued) to end, stops the rest and waits up to `stopMs` for those
    // running to go, removes the files of those that did not, then names on
    // stderr each file that was not written.
    static void finishAll(int boundMs = quitBoundMs, int stopMs = stopBoundMs);

private:
    enum class State { waiting, running, ended };
    struct Placing;

    const QString m_path;
    const QString m_notSaved;   // what a way out says of it
    State m_state = State::waiting;   // under the registry's lock
    bool m_written = false;           // the same
    bool m_named = false;             // the same: said on a way out
    bool m_givenUp = false;           // the same: its files removed by a way out
    QStringList m_files;              // the same
    QList<std::shared_ptr<Placing>> m_placing;   // the same: renames under way
    std::atomic<bool> m_stopped{false};
    std::atomic<int> m_percent{0};
};

}  // namespace nubo
