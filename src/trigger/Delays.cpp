/*
 * Runs delayed work through Qt's single-shot timers.
 */
#include "trigger/Delays.h"

#include <QTimer>

namespace nubo {

void Delays::after(int ms, const QObject* context, std::function<void()> work) {
    // Even at 0 ms, `work` runs after this returns.
    QTimer::singleShot(ms, context, std::move(work));
}

Delays& Delays::timers() {
    static Delays delays;
    return delays;
}

}  // namespace nubo
