#pragma once

#include <functional>

namespace nubo {

// The way out when the ordinary quit cannot run: the X server has gone (nothing
// may touch X any more) or a signal came again while quitting. The stores'
// pending writes land first, on the main thread that owns them, within a
// bound; then the process ends without destructors, since other threads may
// still be inside Xlib or the keyring.
class ProcessExit {
public:
    // How long the writes may take before the process ends without them.
    static constexpr int flushBoundMs = 5000;

    // What must land before any way out (an empty function: nothing). Set on
    // the main thread while the stores it writes live, cleared before they go.
    // An exit() while it is set (Qt's own, when the X connection breaks) runs it too.
    static void setFlush(std::function<void()> flush);
    // From any thread, any time. Another thread hands the writes to the main
    // thread and waits for it to end the process.
    [[noreturn]] static void now(int status);
};

}  // namespace nubo
