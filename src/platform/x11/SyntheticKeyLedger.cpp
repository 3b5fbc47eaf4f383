#include "platform/x11/SyntheticKeyLedger.h"

namespace nubo {

void SyntheticKeyLedger::dropExpired(std::deque<Clock::time_point>& notes, Clock::time_point now) const {
    while (!notes.empty() && notes.front() + lifetime < now) notes.pop_front();
}

void SyntheticKeyLedger::expect(quint32 keycode, Clock::time_point sentAt) {
    if (keycode >= m_notes.size()) return;
    auto& notes = m_notes[keycode];
    dropExpired(notes, sentAt);
    notes.push_back(sentAt);
}

bool SyntheticKeyLedger::consume(quint32 keycode, Clock::time_point seenAt) {
    if (keycode >= m_notes.size()) return false;
    auto& notes = m_notes[keycode];
    dropExpired(notes, seenAt);
    // A press seen before we sent anything is the user's own, even when it
    // reaches the main thread after our note.
    if (notes.empty() || notes.front() > seenAt) return false;
    notes.pop_front();
    return true;
}

int SyntheticKeyLedger::pending(quint32 keycode) const {
    return keycode < m_notes.size() ? int(m_notes[keycode].size()) : 0;
}

}  // namespace nubo
