/*
 * Runs a timed on/off highlight: start() lights it and sets a deadline, the timer drives step(),
 * and setBlinkOn() signals real changes only.
 */
#include "marketplace/GuideBlink.h"

#include <chrono>

namespace nubo {

GuideBlink::GuideBlink(Clock clock, QObject* parent) : QObject(parent), m_clock(std::move(clock)) {
    if (!m_clock)
        m_clock = [] {
            using namespace std::chrono;
            return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
        };
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &GuideBlink::step);
}

void GuideBlink::start() {
    setBlinkOn(true);
    m_deadline = m_clock() + durationMs;
    m_timer.start();
}

void GuideBlink::stop() { m_timer.stop(); }

void GuideBlink::step() {
    if (!m_timer.isActive()) return;   // stopped: the look stays
    setBlinkOn(!m_blinkOn);
    // With punctual ticks the 23rd, at 10350 ms, is the first past the deadline; late ticks can
    // leave the highlight on, hence the reset below.
    if (m_clock() < m_deadline) return;
    m_timer.stop();
    setBlinkOn(false);
}

void GuideBlink::setBlinkOn(bool on) {
    if (on == m_blinkOn) return;
    m_blinkOn = on;
    emit blinkOnChanged(on);
}

}  // namespace nubo
