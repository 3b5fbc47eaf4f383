/*
 * Types keys into the focused application by faking key events through XTest. The key methods pick
 * a keysym and a count and go through sendKey, which releases a held Shift, presses the modifiers,
 * notes and sends the key, and lets the modifiers go again. When no display could be opened,
 * sending does nothing and returnOrTabHeld answers false.
 */
#include "platform/x11/X11KeySender.h"

#include "platform/x11/SyntheticKeyLedger.h"
#include "platform/x11/TerminalWindows.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace nubo {

X11KeySender::X11KeySender(std::shared_ptr<SyntheticKeyLedger> ledger)
    : m_ledger(std::move(ledger)), m_display(XOpenDisplay(nullptr)) {}

X11KeySender::~X11KeySender() {
    if (m_display) XCloseDisplay(m_display);
}

void X11KeySender::backspace(int count) { sendKey(XK_BackSpace, count); }
void X11KeySender::escape() { sendKey(XK_Escape, 1); }
void X11KeySender::returnKey() { sendKey(XK_Return, 1); }
void X11KeySender::tab() { sendKey(XK_Tab, 1); }

void X11KeySender::paste(const WindowRef& target) {
    if (isTerminalWindowClass(target.wmClass, target.wmInstance))
        sendKey(XK_v, 1, {XK_Control_L, XK_Shift_L});
    else
        sendKey(XK_v, 1, {XK_Control_L});
}

bool X11KeySender::returnOrTabHeld() const {
    if (!m_display) return false;
    char keys[32];
    XQueryKeymap(m_display, keys);
    // The server's key map holds one bit per keycode: keycode 36 is bit 4 of byte 4. A keysym that
    // no key carries gives code 0 and is skipped.
    for (unsigned long sym : {XK_Return, XK_KP_Enter, XK_Tab}) {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (code && (keys[code / 8] & (1 << (code % 8)))) return true;
    }
    return false;
}

void X11KeySender::releaseHeldShift() {
    // A Shift still held from the user's typing would turn BackSpace or
    // Control+V into another chord.
    char keys[32];
    XQueryKeymap(m_display, keys);
    XModifierKeymap* map = XGetModifierMapping(m_display);
    if (!map) return;
    for (int i = 0; i < map->max_keypermod; ++i) {
        const KeyCode code = map->modifiermap[ShiftMapIndex * map->max_keypermod + i];
        if (code && (keys[code / 8] & (1 << (code % 8))))
            XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    }
    XFreeModifiermap(map);
}

void X11KeySender::sendKey(unsigned long keysym, int times, const QList<unsigned long>& modifiers) {
    if (!m_display || times <= 0) return;
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    if (!code) return;
    QList<KeyCode> held;
    for (unsigned long modifier : modifiers)
        if (const KeyCode c = XKeysymToKeycode(m_display, modifier)) held << c;

    releaseHeldShift();
    for (KeyCode c : held) XTestFakeKeyEvent(m_display, c, True, CurrentTime);
    for (int i = 0; i < times; ++i) {
        // Noted before it is sent, since the recording thread may see the press at once. Releases
        // need no note because only presses are recorded.
        if (m_ledger) m_ledger->expect(code);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    }
    for (auto it = held.crbegin(); it != held.crend(); ++it) XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
    // Xlib would otherwise keep the last events in its buffer until a later request.
    XFlush(m_display);
}

}  // namespace nubo
