#pragma once

#include "platform/KeyEvent.h"
#include "platform/x11/X11KeyTap.h"
#include "support/DesktopTarget.h"

namespace nubo::e2e {

// Sees the paste chord the application sends, through the same RECORD
// observer every key goes through. A target that hides its text until Return
// (a terminal running cat, a dialog's entry) must not get that Return before
// the paste has arrived.
class PasteChordWatch {
public:
    bool install() {
        QObject::connect(&m_tap, &KeyTap::keyPressed, &m_tap, [this](const KeyEvent& e) {
            if (e.control && (e.keysym == 'v' || e.keysym == 'V')) {
                ++m_pastes;
                m_lastWithShift = e.shift;
            }
        });
        return m_tap.install();
    }

    int pastes() const { return m_pastes; }

    // Waits until more than `before` paste chords were seen, then gives the
    // window a moment to fetch the clipboard and insert it.
    bool waitForPaste(int before, int timeoutMs = 8000, int settleMs = 500) {
        if (!test::waitUntil([&] { return m_pastes > before; }, timeoutMs)) return false;
        test::waitUntil([] { return false; }, settleMs);
        return true;
    }

    bool lastWithShift() const { return m_lastWithShift; }

private:
    X11KeyTap m_tap;
    int m_pastes = 0;
    bool m_lastWithShift = false;
};

}  // namespace nubo::e2e
