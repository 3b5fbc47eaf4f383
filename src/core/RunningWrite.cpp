#include "core/RunningWrite.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

namespace {

// Never destroyed: a worker may still end its write while the process exits.
std::mutex& lock() {
    static auto* const mutex = new std::mutex;
    return *mutex;
}
std::condition_variable& changed() {
    static auto* const condition = new std::condition_variable;
    return *condition;
}
QList<RunningWrite*>& registered() {
    static auto* const list = new QList<RunningWrite*>;
    return *list;
}
// What stopped writes that went before the way out named them say.
QStringList& goneUnwritten() {
    static auto* const list = new QStringList;
    return *list;
}

// Removes the file `path`: false when there was none.
bool removeFile(const QString& path) {
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno != ENOENT;
}

// Whether something is at `path`; one we cannot look at counts as there.
bool taken(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 || errno != ENOENT;
}

}  // namespace

struct RunningWrite::Placing {
    Placing(QString from, QString to) : from(std::move(from)), to(std::move(to)) {}

    const QString from;
    const QString to;
    // The user's own file was at `to` just before the rename: once it lands
    // that file is gone and this one is whole, so it stays.
    bool replaces = false;          // under the registry's lock
    std::atomic<int> outcome{-1};   // the rename's errno, or 0, once it returned
};

RunningWrite::RunningWrite(QString path) : RunningWrite(std::move(path), {}) {}

RunningWrite::RunningWrite(QString path, QString notSaved)
    : m_path(std::move(path)),
      m_notSaved(notSaved.isEmpty() ? QStringLiteral("%1 was not saved: the program quit before the file was whole.")
                                          .arg(QDir::toNativeSeparators(m_path))
                                    : std::move(notSaved)) {
    const std::lock_guard guard(lock());
    registered().append(this);
}

RunningWrite::~RunningWrite() {
    const std::lock_guard guard(lock());
    registered().removeOne(this);
    if (m_stopped.load() && !m_written && !m_named) goneUnwritten() << m_notSaved;
    changed().notify_all();
}

bool RunningWrite::run(const std::function<bool()>& work) {
    {
        const std::lock_guard guard(lock());
        if (m_stopped.load()) return false;
        m_state = State::running;
    }
    const bool written = work();
    const std::lock_guard guard(lock());
    m_state = State::ended;
    m_written = written;
    changed().notify_all();
    return written;
}

bool RunningWrite::addFiles(const QStringList& paths) {
    {
        const std::lock_guard guard(lock());
        if (!m_givenUp) {
            m_files << paths;
            return true;
        }
    }
    // The way out has been: nothing else will remove them.
    for (const QString& path : paths) removeFile(path);
    return false;
}

void RunningWrite::forgetFiles(const QStringList& paths) {
    const std::lock_guard guard(lock());
    for (const QString& path : paths) m_files.removeOne(path);
}

int RunningWrite::place(const QString& from, const QString& to, const std::function<int()>& rename) {
    // Looked at just before the rename, not by the way out (by then the rename
    // may have made the name), and outside the lock: a slow disk must not hold the way out.
    const bool existed = taken(to);
    // Stopped under the same lock: a way out sees either this rename under way or none to come.
    const auto placing = std::make_shared<Placing>(from, to);
    {
        const std::lock_guard guard(lock());
        if (m_stopped.load()) return ECANCELED;
        // An output of the write's own goes with the write all the same.
        placing->replaces = existed && !m_files.contains(to);
        m_placing << placing;
    }
    const int error = rename();
    placing->outcome.store(error);
    const std::lock_guard guard(lock());
    m_placing.removeOne(placing);
    // A way out that gave the write up meanwhile removes what the rename made,
    // and keeps what replaced the user's file.
    if (error == 0 && m_givenUp && !placing->replaces) return ECANCELED;
    if (error == 0) m_files.removeOne(from);
    return error;
}

QTimer* RunningWrite::watch(QObject* context, std::function<void(int)> shown) const {
    auto* timer = new QTimer(context);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, context, [this, shown = std::move(shown), last = 0]() mutable {
        const int now = percent();
        if (now == last) return;
        last = now;
        shown(now);
    });
    timer->start();
    return timer;
}

void RunningWrite::finishAll(int boundMs, int stopMs) {
    std::unique_lock guard(lock());
    const auto noneIn = [](State state) {
        return [state] {
            return std::none_of(registered().cbegin(), registered().cend(),
                                [state](const RunningWrite* write) { return write->m_state == state; });
        };
    };
    const auto noneRunning = noneIn(State::running);
    // One still queued behind other work may start and end within the bound too.
    changed().wait_for(guard, std::chrono::milliseconds(boundMs), [&] { return noneIn(State::waiting)() && noneRunning(); });
    QList<RunningWrite*> stopped;
    for (RunningWrite* write : std::as_const(registered())) {
        // One stopped by an earlier way out was named then.
        if (write->m_state == State::ended || write->m_stopped.exchange(true)) continue;
        stopped << write;
    }
    changed().wait_for(guard, std::chrono::milliseconds(stopMs), noneRunning);
    QStringList notWritten = std::exchange(goneUnwritten(), {});
    struct GivenUp {
        QString notSaved;
        QList<std::shared_ptr<Placing>> placing;
    };
    QList<GivenUp> givenUp;
    QStringList files;
    for (RunningWrite* write : std::as_const(stopped)) {
        if (!registered().contains(write) || write->m_written) continue;
        write->m_named = true;
        write->m_givenUp = true;
        givenUp.append({write->m_notSaved, write->m_placing});
        files << std::exchange(write->m_files, {});
    }
    guard.unlock();
    // The renames still under way first: with `from` gone none can land
    // later, and one that went first (its `from` gone, and it did not fail)
    // takes its `to` along, unless `to` was there before it: the user's old
    // file is gone then, and the new one is whole, so it is kept and saved.
    for (const GivenUp& write : std::as_const(givenUp)) {
        bool saved = false;
        for (const auto& rename : write.placing) {
            if (removeFile(rename->from) || rename->outcome.load() > 0) continue;
            if (rename->replaces) saved = true;
            else removeFile(rename->to);
        }
        if (!saved) notWritten << write.notSaved;
    }
    for (const QString& path : std::as_const(files)) removeFile(path);
    for (const QString& said : std::as_const(notWritten)) std::fprintf(stderr, "Nubo: %s\n", qPrintable(said));
}

}  // namespace nubo
