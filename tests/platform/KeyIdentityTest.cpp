/*
 * Checks how keysyms are turned into a Key, and which keysyms count as modifiers, by comparing
 * keyForKeysyms and isModifierKeysym with fixed tables.
 */
#include "platform/x11/KeyIdentity.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

using namespace nubo;
using Key = KeyEvent::Key;

// One press: base is the keysym of the key with nothing held, typed the one this press gave.
// Neither is enough alone: typed "/" comes from the slash key or from Shift+7, and base
// XK_KP_Delete may delete or type a ".".
struct IdentityCase {
    quint32 base;
    quint32 typed;
    Key key;
};

TEST(KeyIdentity, NamesKeysByPositionForSlashesAndByKeysymOtherwise) {
    const IdentityCase cases[] = {
        {XK_backslash, XK_backslash, Key::Backslash},
        {XK_backslash, XK_bar, Key::Backslash},          // Shift+"\" is still the "\" key
        {XK_slash, XK_question, Key::Slash},
        {XK_ssharp, XK_backslash, Key::Other},           // AltGr+ß types "\" from another key
        {XK_7, XK_slash, Key::Other},                    // Shift+7 types "/" on a German layout
        {XK_Return, XK_Return, Key::Return},
        {XK_KP_Enter, XK_KP_Enter, Key::KeypadEnter},
        {XK_Tab, XK_ISO_Left_Tab, Key::Tab},             // Shift+Tab
        {XK_Escape, XK_Escape, Key::Escape},
        {XK_BackSpace, XK_BackSpace, Key::BackSpace},
        {XK_Delete, XK_Delete, Key::Delete},
        {XK_KP_Delete, XK_KP_Delete, Key::Delete},
        {XK_KP_Delete, XK_KP_Decimal, Key::Other},       // NumLock on: it types "."
        {XK_space, XK_space, Key::Space},
        {XK_a, XK_A, Key::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyForKeysyms(c.base, c.typed), c.key) << std::hex << c.base << " " << c.typed;
}

TEST(KeyIdentity, ModifierKeysAreNotPressesOfTheirOwn) {
    for (quint32 sym : {XK_Shift_L, XK_Control_R, XK_Alt_L, XK_Super_L, XK_ISO_Level3_Shift, XK_Mode_switch,
                        XK_Caps_Lock, XK_Num_Lock})
        EXPECT_TRUE(isModifierKeysym(sym)) << std::hex << sym;
    // Return and BackSpace type no visible character either, but they are presses of their own, so
    // a lack of text does not make a modifier.
    for (quint32 sym : {XK_a, XK_Return, XK_BackSpace, XK_F1, XK_backslash})
        EXPECT_FALSE(isModifierKeysym(sym)) << std::hex << sym;
}
