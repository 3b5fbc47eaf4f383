#pragma once

// Deadlines of the tests. Every wait for a condition goes through one factor,
// NUBO_TEST_TIME_SCALE, so a slow, small or busy machine passes the same tests:
// a deadline only costs time when the condition never comes.

#include <QTest>
#include <QtGlobal>

namespace nubo::test {

// The default leaves room for a Debug build with sanitizers on two busy cores.
inline double timeScale() {
    static const double scale = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("NUBO_TEST_TIME_SCALE").toDouble(&ok);
        return ok && value > 0 ? value : 4.0;
    }();
    return scale;
}

inline int scaledMs(int ms) { return qMax(1, int(ms * timeScale())); }

// Runs the event loop until `done` holds; false when the scaled deadline passed.
template <class Condition>
bool waitFor(Condition done, int timeoutMs = 5000) {
    return QTest::qWaitFor(done, scaledMs(timeoutMs));
}

}  // namespace nubo::test
