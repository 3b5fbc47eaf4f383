#include "core/RunningWrite.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <utility>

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

}  // namespace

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
    for (RunningWrite* write : std::as_const(stopped)) {
        if (!registered().contains(write) || write->m_written) continue;
        write->m_named = true;
        notWritten << write->m_notSaved;
    }
    guard.unlock();
    for (const QString& said : std::as_const(notWritten)) std::fprintf(stderr, "Nubo: %s\n", qPrintable(said));
}

}  // namespace nubo
