#pragma once

#include "platform/KeyEvent.h"

#include <QtGlobal>

namespace nubo {

// The key road's identity of a key. `baseKeysym` is what the key types without
// modifiers in the current layout group (so Shift+"/" is still the "/" key);
// `keysym` is what it types with the event's modifiers (so Shift+Tab, which
// types ISO_Left_Tab, is still Tab, and a NumLock'ed keypad key is a digit).
KeyEvent::Key keyForKeysyms(quint32 baseKeysym, quint32 keysym);

// Shift, Control, Alt, Super, AltGr, the locks and the like: keys that only
// change what other keys do and are never reported as presses of their own.
bool isModifierKeysym(quint32 keysym);

}  // namespace nubo
