#pragma once

#include "support/TestTime.h"

#include <QApplication>
#include <QWidget>

namespace nubo::test {

// Waits until `window` is itself the active window, the one the keyboard goes
// to. QTest::qWaitForWindowActive is no such wait for a sheet: a window counts
// as active while the window it belongs to is, so it answers before the
// sheet's own activation has arrived, with the keyboard still below.
inline bool waitUntilActiveItself(const QWidget* window, int timeoutMs = 5000) {
    return waitFor([window] { return QApplication::activeWindow() == window; }, timeoutMs);
}

}  // namespace nubo::test
