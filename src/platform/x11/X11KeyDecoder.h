#pragma once

#include "platform/KeyEvent.h"

#include <QtGlobal>

#include <optional>

struct _XDisplay;
struct _XIM;
struct _XIC;

namespace nubo {

// Turns a recorded key press into a KeyEvent with the display's current
// keyboard map: the keysym and text after Shift/AltGr and the layout group,
// the key's identity by position, and the modifiers held.
class X11KeyDecoder {
public:
    // `display` must outlive the decoder and stay on the decoding thread.
    explicit X11KeyDecoder(_XDisplay* display);
    ~X11KeyDecoder();
    X11KeyDecoder(const X11KeyDecoder&) = delete;
    X11KeyDecoder& operator=(const X11KeyDecoder&) = delete;

    // A KeyPress as RECORD hands it over (the 32-byte wire event). Nothing for
    // other events and for modifier keys, which are no presses of their own.
    std::optional<KeyEvent> decodeWire(const unsigned char* wire, int length) const;
    std::optional<KeyEvent> decode(quint32 keycode, quint32 state) const;

    // Reads again which modifier bits mean Alt, Super and AltGr (after a
    // keyboard mapping change).
    void refreshModifierMasks();

private:
    _XDisplay* m_display;
    _XIM* m_im = nullptr;
    _XIC* m_ic = nullptr;
    unsigned m_altMask = 0;
    unsigned m_superMask = 0;
};

}  // namespace nubo
