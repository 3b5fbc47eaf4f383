#pragma once

#include <QString>
#include <QtGlobal>

namespace nubo {

// One key press seen by the global key observer, decoded with the current
// keyboard layout.
struct KeyEvent {
    // The keys the trigger road tells apart by position rather than by the
    // character they type.
    enum class Key {
        Other,
        Backslash,     // the key that types "\" on the current layout
        Slash,         // the key that types "/"
        Return,
        KeypadEnter,
        Tab,
        Escape,
        BackSpace,     // "Delete" on a Mac keyboard
        Delete,        // forward delete
        Space,
    };

    Key key = Key::Other;
    quint32 keysym = 0;     // the X keysym after the layout and Shift/AltGr
    quint32 keycode = 0;    // the hardware key position
    QString text;           // the characters typed (empty for non-printing keys)
    bool control = false;
    bool alt = false;       // Alt/Meta, not AltGr
    bool super = false;
    bool shift = false;

    // Control, Alt or Super held: a chord, not typing. AltGr never blocks.
    bool hasBlockingModifier() const { return control || alt || super; }
};

}  // namespace nubo
