#pragma once

#include <functional>

namespace nubo {

// A value a page holds back for a moment before it writes it: a key typed into
// a field goes to the keyring once typing pauses, never once per keystroke.
// A page hands it over itself when it is left (a sign-out leaves it too);
// while one is registered, every way out of the program (the quit, and the
// ways out of ProcessExit that run no destructors) hands it to its store before
// it waits for the stores, so what was typed just before the end is kept.
// Main thread only.
class HeldWrite {
public:
    // `write` hands what is still held to its store, and holds nothing
    // afterwards. It says nothing and redraws nothing: the window may be
    // going and the display gone already.
    explicit HeldWrite(std::function<void()> write);
    ~HeldWrite();
    HeldWrite(const HeldWrite&) = delete;
    HeldWrite& operator=(const HeldWrite&) = delete;

    // Every registered value, in the order they were registered.
    static void writeAll();

private:
    std::function<void()> m_write;
};

}  // namespace nubo
