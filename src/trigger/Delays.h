#pragma once

#include <functional>

class QObject;

namespace nubo {

// The trigger road's fixed waits: the activation before synthetic keys, the
// pause before the paste chord, the polls for a key still held down. The
// default waits on the main loop's timers; tests put in one that runs the work
// on the next turn of the loop and remembers what was asked, so they do not
// sleep through production delays.
class Delays {
public:
    virtual ~Delays() = default;
    // Runs `work` on the main thread after `ms`, unless `context` is gone by then.
    virtual void after(int ms, const QObject* context, std::function<void()> work);

    // The main loop's timers.
    static Delays& timers();
};

}  // namespace nubo
