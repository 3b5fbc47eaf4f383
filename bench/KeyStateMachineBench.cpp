// links: nubo_trigger
// Per-key cost of the trigger state machine over a typing session: mostly
// ordinary text, with shortcuts, a calculation with spaces, corrections,
// a cancelled trigger and a picker command mode mixed in.
#include "platform/fake/FakeKeyTap.h"
#include "trigger/KeyStateMachine.h"
#include "trigger/NuboAppDelegate.h"
#include "trigger/TriggerSession.h"
#include "support/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <vector>

namespace {

using nubo::FakeKeyTap;
using nubo::KeyEvent;
using Key = KeyEvent::Key;

struct StreamKey {
    KeyEvent event;
    // Flags another part would set at this point (the picker taking the keyboard).
    bool enterPicker = false;
};

void type(std::vector<StreamKey>& out, const QString& text) {
    for (const QChar c : text) out.push_back({FakeKeyTap::key(QString(c))});
}
void press(std::vector<StreamKey>& out, Key key, bool control = false) {
    KeyEvent e = FakeKeyTap::key(QString(), key);
    e.control = control;
    out.push_back({e});
}

std::vector<StreamKey> typingSession() {
    std::vector<StreamKey> keys;
    type(keys, QStringLiteral("Hello Maria, thank you for the quick reply about the invoice. "));
    type(keys, QStringLiteral("\\thanks "));
    type(keys, QStringLiteral("The total is \\2+ 3* 4 "));
    type(keys, QStringLiteral("\\addres"));
    press(keys, Key::BackSpace);
    press(keys, Key::BackSpace);
    type(keys, QStringLiteral("ress"));
    press(keys, Key::Return);
    type(keys, QStringLiteral("see /sig"));
    press(keys, Key::Escape);
    type(keys, QStringLiteral(" and a copy"));
    press(keys, Key::Other, true);  // Control+C
    type(keys, QStringLiteral(" \\paste "));
    keys.push_back({FakeKeyTap::key(QStringLiteral("m")), true});
    type(keys, QStringLiteral("ake it shorter"));
    press(keys, Key::BackSpace);
    press(keys, Key::Return);
    type(keys, QStringLiteral("Best regards, \\sig."));
    press(keys, Key::Tab);
    return keys;
}

void drainBus() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Decision, buffer edits and the queued posts; delivery of the posts is left
// out of the timing (it happens later on the main thread, after the key).
void BM_KeyDecision(benchmark::State& state) {
    FakeKeyTap tap;
    nubo::TriggerSession session(tap);
    const auto keys = typingSession();
    for (auto _ : state) {
        for (const auto& k : keys) {
            if (k.enterPicker) session.openPicker();
            benchmark::DoNotOptimize(nubo::nuboSlashTap(session, k.event));
        }
        state.PauseTiming();
        drainBus();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * qint64(keys.size()));
    state.counters["ns_per_key"] = benchmark::Counter(double(state.iterations() * keys.size()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeyDecision)->Unit(benchmark::kMicrosecond);

// The same road as the application runs it: the observer's signal, the
// decision, the grab switching, and the delivery of every notification.
void BM_KeyRoadWithDelivery(benchmark::State& state) {
    FakeKeyTap tap;
    nubo::TriggerSession session(tap);
    nubo::NuboAppDelegate delegate(tap, session);
    const auto keys = typingSession();
    for (auto _ : state) {
        for (const auto& k : keys) {
            if (k.enterPicker) session.openPicker();
            tap.press(k.event);
        }
        drainBus();
    }
    state.SetItemsProcessed(state.iterations() * qint64(keys.size()));
    state.counters["ns_per_key"] = benchmark::Counter(double(state.iterations() * keys.size()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeyRoadWithDelivery)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QCoreApplication>(argc, argv); }
