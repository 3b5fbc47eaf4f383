#include "platform/x11/X11KeyDecoder.h"

#include "platform/x11/KeyIdentity.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>

namespace nubo {

namespace {

// The group bits of a core state (XKB keeps the layout group in bits 13-14).
constexpr unsigned groupBits = 0x6000;

// Without an input context (no usable locale for Xlib) we still know the
// characters of Latin-1 keysyms and of the keysyms that carry a code point.
QString textForKeysym(KeySym keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        return QString(QChar(char16_t(keysym)));
    if ((keysym & 0xff000000) == 0x01000000) {
        const char32_t ucs = char32_t(keysym & 0x00ffffff);
        return QString::fromUcs4(&ucs, 1);
    }
    return {};
}

// Control characters (Return's "\r", Control+A's "\x01") are no typed text.
QString withoutControlCharacters(QString text) {
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    return text;
}

}  // namespace

X11KeyDecoder::X11KeyDecoder(_XDisplay* display) : m_display(display) {
    // A plain input context ("@im=none") gives Xutf8LookupString without
    // talking to an input method server; compose sequences are not ours to run.
    if (XSupportsLocale()) {
        XSetLocaleModifiers("@im=none");
        m_im = XOpenIM(display, nullptr, nullptr, nullptr);
        if (m_im)
            m_ic = XCreateIC(m_im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, nullptr);
    }
    refreshModifierMasks();
}

X11KeyDecoder::~X11KeyDecoder() {
    if (m_ic) XDestroyIC(m_ic);
    if (m_im) XCloseIM(m_im);
}

void X11KeyDecoder::refreshModifierMasks() {
    m_altMask = m_superMask = 0;
    unsigned altGrMask = 0;
    XModifierKeymap* map = XGetModifierMapping(m_display);
    if (!map) {
        m_altMask = Mod1Mask;
        m_superMask = Mod4Mask;
        return;
    }
    for (int mod = Mod1MapIndex; mod <= Mod5MapIndex; ++mod) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[mod * map->max_keypermod + i];
            if (!code) continue;
            const KeySym sym = XkbKeycodeToKeysym(m_display, code, 0, 0);
            const unsigned mask = 1u << mod;
            if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R)
                m_altMask |= mask;
            else if (sym == XK_Super_L || sym == XK_Super_R || sym == XK_Hyper_L || sym == XK_Hyper_R)
                m_superMask |= mask;
            else if (sym == XK_ISO_Level3_Shift || sym == XK_Mode_switch)
                altGrMask |= mask;
        }
    }
    XFreeModifiermap(map);
    // AltGr never blocks, even on a map that shares its bit with Alt.
    m_altMask &= ~altGrMask;
    m_superMask &= ~altGrMask;
}

std::optional<KeyEvent> X11KeyDecoder::decodeWire(const unsigned char* wire, int length) const {
    if (!wire || length < int(sizeof(xEvent))) return std::nullopt;
    xEvent event;
    std::memcpy(&event, wire, sizeof event);
    if ((event.u.u.type & 0x7f) != KeyPress) return std::nullopt;
    return decode(event.u.u.detail, event.u.keyButtonPointer.state);
}

std::optional<KeyEvent> X11KeyDecoder::decode(quint32 keycode, quint32 state) const {
    KeySym keysym = NoSymbol;
    unsigned consumed = 0;
    XkbLookupKeySym(m_display, KeyCode(keycode), state, &consumed, &keysym);
    if (isModifierKeysym(quint32(keysym))) return std::nullopt;
    KeySym baseKeysym = NoSymbol;
    XkbLookupKeySym(m_display, KeyCode(keycode), state & groupBits, &consumed, &baseKeysym);

    KeyEvent out;
    out.keycode = keycode;
    out.keysym = quint32(keysym);
    out.key = keyForKeysyms(quint32(baseKeysym), quint32(keysym));
    out.shift = state & ShiftMask;
    out.control = state & ControlMask;
    out.alt = state & m_altMask;
    out.super = state & m_superMask;

    if (m_ic) {
        XKeyEvent key{};
        key.type = KeyPress;
        key.display = m_display;
        key.keycode = keycode;
        key.state = state;
        key.same_screen = True;
        char buffer[64];
        KeySym ignored = NoSymbol;
        Status status = 0;
        const int n = Xutf8LookupString(m_ic, &key, buffer, sizeof buffer, &ignored, &status);
        if (status == XLookupChars || status == XLookupBoth)
            out.text = withoutControlCharacters(QString::fromUtf8(buffer, n));
    } else if (!out.control) {
        out.text = withoutControlCharacters(textForKeysym(keysym));
    }
    return out;
}

}  // namespace nubo
