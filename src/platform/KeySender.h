#pragma once

#include "platform/WindowRef.h"

namespace nubo {

// Synthetic key presses into whatever window has the keyboard focus:
// key-down then key-up, no pause, any held Shift released first.
class KeySender {
public:
    virtual ~KeySender() = default;
    virtual void backspace(int count) = 0;
    virtual void escape() = 0;
    virtual void returnKey() = 0;
    virtual void tab() = 0;
    // The paste chord of `target`: Control+V, or Control+Shift+V in terminal emulators.
    virtual void paste(const WindowRef& target) = 0;
    // Return or Tab is still held down by the user: a copy sent now would
    // merge with the held key instead of arriving on its own.
    virtual bool returnOrTabHeld() const = 0;
};

}  // namespace nubo
