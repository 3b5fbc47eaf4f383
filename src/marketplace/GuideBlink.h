#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace nubo {

// The User guide's welcome highlight: on at once, toggled every 450 ms, and
// back to the normal look at the first wake-up at or after ten seconds. The
// clock is injected so tests step through the ten seconds without waiting.
class GuideBlink : public QObject {
    Q_OBJECT
public:
    static constexpr int intervalMs = 450;
    static constexpr int durationMs = 10000;
    // Milliseconds from any fixed start.
    using Clock = std::function<qint64()>;

    explicit GuideBlink(Clock clock = {}, QObject* parent = nullptr);

    bool blinkOn() const { return m_blinkOn; }
    bool isRunning() const { return m_timer.isActive(); }

    // Highlighted at once; the ten seconds start now.
    void start();
    // Stops at once and leaves the look as it is.
    void stop();
    // One wake-up: toggle, then come to rest when the time is up. The timer
    // calls it; tests with a fake clock call it directly.
    void step();

signals:
    void blinkOnChanged(bool on);

private:
    void setBlinkOn(bool on);

    Clock m_clock;
    QTimer m_timer;
    qint64 m_deadline = 0;
    bool m_blinkOn = false;
};

}  // namespace nubo
