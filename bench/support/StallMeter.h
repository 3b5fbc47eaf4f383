#pragma once

// The longest wait between two turns of the event loop while the meter lives:
// a 1 ms timer whose ticks come late whenever the main thread is busy.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace nubo::bench {

class StallMeter : public QObject {
public:
    // `onTick` runs after each tick is counted (a benchmark may end its wait there).
    explicit StallMeter(std::function<void()> onTick = {}) : m_onTick(std::move(onTick)) {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            sample();
            if (m_onTick) m_onTick();
        });
        m_clock.start();
        m_tick.start();
    }
    // Counts the time since the last tick too: call after a step that blocked.
    void sample() { m_longest = std::max(m_longest, m_clock.restart()); }
    qint64 longestMs() const { return m_longest; }

private:
    std::function<void()> m_onTick;
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

}  // namespace nubo::bench
