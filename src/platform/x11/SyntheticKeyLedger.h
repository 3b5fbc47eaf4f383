#pragma once

#include <QtGlobal>

#include <array>
#include <chrono>
#include <deque>

namespace nubo {

// Tells the key observer which presses are our own XTest injections.
//
// X11 gives an observer no reliable mark on a synthetic key: RECORD hands us
// the core event, which looks the same for the XTest device and a real
// keyboard. So the sender notes each key-down it is about to inject, and the
// observer drops the first press of that keycode it sees afterwards. A note
// that is never matched (the observer was off, the server dropped the key)
// expires, so it can never eat a real key much later. Main thread only.
class SyntheticKeyLedger {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds lifetime{2000};

    // Called just before a synthetic key-down of `keycode` is sent.
    void expect(quint32 keycode, Clock::time_point sentAt = Clock::now());
    // True when a press of `keycode`, seen by the observer at `seenAt`, is one
    // we sent; that note is then used up.
    bool consume(quint32 keycode, Clock::time_point seenAt);
    int pending(quint32 keycode) const;

private:
    void dropExpired(std::deque<Clock::time_point>& notes, Clock::time_point now) const;

    std::array<std::deque<Clock::time_point>, 256> m_notes;
};

}  // namespace nubo
