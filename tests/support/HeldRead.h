#pragma once

#include "core/RegularFile.h"
#include "support/TestTime.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace nubo::test {

// A file whose reads wait, as on a stalled disk: every read of `path` through
// RegularFile (the picture reader's, the resizer's) stops at a gate until the
// test lets it go, or a scaled deadline does, so that a reader the test never
// meant to hold (one on the window's thread) still ends. However the test
// ends, the reads are let go.
class HeldRead {
public:
    explicit HeldRead(const QString& path) : m_path(path) {
        RegularFile::holdReadsOf(path, [state = m_state] {   // shared: a read at the gate outlives this
            std::unique_lock lock(state->mutex);
            state->reached = true;
            state->changed.wait_for(lock, std::chrono::milliseconds(scaledMs(10'000)), [&] { return state->released; });
            state->passed = true;
        });
    }
    ~HeldRead() {
        release();
        RegularFile::holdReadsOf(m_path, {});
    }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    // Whether a read has come to the gate, waiting for one up to the scaled deadline.
    bool waitForReader(int timeoutMs = 30'000) const {
        return waitFor(
            [state = m_state] {
                const std::lock_guard lock(state->mutex);
                return state->reached;
            },
            timeoutMs);
    }
    // Whether a read has gone past the gate.
    bool passed() const {
        const std::lock_guard lock(m_state->mutex);
        return m_state->passed;
    }
    // Lets the reads of the file go on, now and from now on.
    void release() {
        const std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool reached = false;
        bool released = false;
        bool passed = false;
    };

    QString m_path;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace nubo::test
