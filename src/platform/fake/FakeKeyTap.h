#pragma once

#include "platform/KeyTap.h"

namespace nubo {

// A key observer driven by the test: readiness and install results are set,
// key presses are injected with press().
class FakeKeyTap : public KeyTap {
    Q_OBJECT
public:
    using KeyTap::KeyTap;

    KeyboardReadiness ready;
    bool installSucceeds = true;
    int installCalls = 0;

    KeyboardReadiness readiness() const override { return ready; }
    bool install() override;
    bool isInstalled() const override { return m_installed; }
    void setGrabsActive(bool active) override { m_grabs = active; }
    bool grabsActive() const override { return m_grabs; }

    void press(const KeyEvent& event) { emit keyPressed(event); }
    // A printable character (or a named key with empty text).
    static KeyEvent key(const QString& text, KeyEvent::Key key = KeyEvent::Key::Other);

private:
    bool m_installed = false;
    bool m_grabs = false;
};

}  // namespace nubo
