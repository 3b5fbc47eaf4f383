/*
 * Turns X keysyms into the keys the program tells apart and picks out modifier keysyms, keeping no
 * state between calls.
 */
#include "platform/x11/KeyIdentity.h"

#include <X11/keysym.h>

namespace nubo {

KeyEvent::Key keyForKeysyms(quint32 baseKeysym, quint32 keysym) {
    using Key = KeyEvent::Key;
    // Tested before the switch: Shift+"/" may arrive with keysym XK_question, which alone would
    // give Other.
    if (baseKeysym == XK_backslash) return Key::Backslash;
    if (baseKeysym == XK_slash) return Key::Slash;
    switch (keysym) {
    case XK_Return: return Key::Return;
    case XK_KP_Enter: return Key::KeypadEnter;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab: return Key::Tab;
    case XK_Escape: return Key::Escape;
    case XK_BackSpace: return Key::BackSpace;
    case XK_Delete:
    case XK_KP_Delete: return Key::Delete;
    case XK_space:
    case XK_KP_Space: return Key::Space;
    default: return Key::Other;
    }
}

bool isModifierKeysym(quint32 keysym) {
    // Num_Lock and Mode_switch lie outside both ranges, so they are named singly.
    return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R)
        || (keysym >= XK_ISO_Lock && keysym <= XK_ISO_Level5_Lock)
        || keysym == XK_Mode_switch || keysym == XK_Num_Lock;
}

}  // namespace nubo
