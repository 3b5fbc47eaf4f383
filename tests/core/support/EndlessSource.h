#pragma once

#include "core/RegularFile.h"
#include "support/TestTime.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <unistd.h>

namespace nubo::test {

// A file that goes on and on: a regular file at `path`, far longer than any
// test reads (it takes no room on the disk), whose reads through RegularFile
// are held as a stalled disk would hold them, so a copy of it is under way for
// as long as a test wants. The first read goes at once; each later one goes
// after a moment (Reads::slow: the reader hears its stop between reads, as
// between a slow disk's blocks) or only at the end (Reads::held: a step no
// stop reaches). end(), or a scaled deadline so that a reader that never lets
// go still ends, cuts the file where its reader is: the next read finds its end.
class EndlessSource {
public:
    enum class Reads { slow, held };

    explicit EndlessSource(const QString& path, Reads reads = Reads::slow) : m_state(std::make_shared<State>()) {
        m_state->path = path;
        m_state->reads = reads;
        m_state->deadline = Clock::now() + std::chrono::milliseconds(scaledMs(10'000));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.resize(qint64(8) << 30);
        // The gate shares the state, so a read still on its way once this has gone ends at once.
        RegularFile::holdReadsOf(path, [state = m_state] { state->hold(); });
    }
    ~EndlessSource() {
        end();
        RegularFile::holdReadsOf(m_state->path, {});
    }
    EndlessSource(const EndlessSource&) = delete;
    EndlessSource& operator=(const EndlessSource&) = delete;

    void end() {
        const std::lock_guard lock(m_state->lock);
        m_state->endHere();
    }
    // The source has come to its end (end() or the deadline).
    bool ended() const {
        const std::lock_guard lock(m_state->lock);
        return m_state->ended;
    }
    // A read waits for the source to go on.
    bool holding() const {
        const std::lock_guard lock(m_state->lock);
        return m_state->waiting > 0;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds pace{50};   // between a slow source's reads

    struct State {
        QString path;
        Reads reads = Reads::slow;
        Clock::time_point deadline;
        std::mutex lock;
        std::condition_variable changed;
        bool ended = false;
        int passed = 0;    // reads let through
        int waiting = 0;   // reads held now

        void hold() {
            std::unique_lock guard(lock);
            if (passed++ == 0 || ended) return;
            ++waiting;
            const Clock::time_point until = reads == Reads::slow ? std::min(Clock::now() + pace, deadline) : deadline;
            changed.wait_until(guard, until, [this] { return ended; });
            --waiting;
            if (Clock::now() >= deadline) endHere();
        }
        // Under the lock.
        void endHere() {
            if (ended) return;
            ended = true;
            [[maybe_unused]] const int cut = ::truncate(QFile::encodeName(path).constData(), 0);
            changed.notify_all();
        }
    };

    std::shared_ptr<State> m_state;
};

}  // namespace nubo::test
