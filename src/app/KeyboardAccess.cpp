/*
 * Polls the key tap on a timer and emits slashReadyChanged only when the combined answer flips, so
 * equal readings stay silent.
 */
#include "app/KeyboardAccess.h"

#include "platform/KeyTap.h"

namespace nubo {

KeyboardAccess::KeyboardAccess(KeyTap& tap, QObject* parent) : QObject(parent), m_tap(tap) {
    m_timer.setInterval(refreshIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &KeyboardAccess::refreshAccess);
    m_timer.start();
    // Nobody can be connected yet during this first reading; slashReady() gives the starting
    // state.
    refreshAccess();
}

void KeyboardAccess::refreshAccess() {
    const bool ready = m_tap.isInstalled() && m_tap.readiness().trusted();
    if (ready == m_slashReady) return;
    m_slashReady = ready;
    emit slashReadyChanged(ready);
}

}  // namespace nubo
