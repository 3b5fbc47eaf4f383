#pragma once

// The program's own event loop in a test. Tests otherwise turn the loop with
// processEvents, where no loop counts as running: what the program does
// differently beneath its running loop (a window built before it ran, a dialog's
// loop nested inside it) only shows in here.

#include "support/TestTime.h"
#include "ui/DeleteOutsideLoops.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace nubo::test {

// Runs `step` as an event of a loop standing in for the application's own and
// keeps that loop running until `done` holds; false at the scaled deadline.
inline bool inApplicationLoop(const std::function<void()>& step, const std::function<bool()>& done,
                              int timeoutMs = 5000) {
    QEventLoop loop;
    bool held = false;
    QTimer::singleShot(0, &loop, step);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (!done()) return;
        held = true;
        loop.quit();
    });
    look.start(10);
    QTimer::singleShot(scaledMs(timeoutMs), &loop, &QEventLoop::quit);
    {
        const ApplicationLoopMark running;
        loop.exec();
    }
    return held;
}

}  // namespace nubo::test
