/*
 * Answers install requests from a preset result and builds key events from text without a keyboard
 * layout.
 */
#include "platform/fake/FakeKeyTap.h"

namespace nubo {

bool FakeKeyTap::install() {
    ++installCalls;
    if (installSucceeds) m_installed = true;
    // After one success this stays true, even when a later call is set to fail.
    return m_installed;
}

KeyEvent FakeKeyTap::key(const QString& text, KeyEvent::Key key) {
    KeyEvent e;
    e.text = text;
    e.key = key;
    if (key == KeyEvent::Key::Other) {
        if (text == "\\") e.key = KeyEvent::Key::Backslash;
        else if (text == "/") e.key = KeyEvent::Key::Slash;
        else if (text == " ") e.key = KeyEvent::Key::Space;
    }
    if (!text.isEmpty()) e.keysym = text.at(0).unicode();
    return e;
}

}  // namespace nubo
