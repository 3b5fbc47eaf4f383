// links: nubo_platform
// The key observer's cost per key on the main thread: decoding a key press as
// RECORD delivers it, and the queued hand-over from the record thread to a
// main-thread slot. Needs an X display (run it under tests/support/with-desktop.sh).
#include "platform/x11/SyntheticKeyLedger.h"
#include "platform/x11/X11KeyDecoder.h"
#include "platform/x11/X11KeyTap.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstring>

namespace {

Display* g_display = nullptr;

nubo::X11KeyTap::RecordedKey wireKey(KeySym sym, unsigned state) {
    xEvent event{};
    event.u.u.type = KeyPress;
    event.u.u.detail = XKeysymToKeycode(g_display, sym);
    event.u.keyButtonPointer.state = state;
    nubo::X11KeyTap::RecordedKey key;
    std::memcpy(key.wire.data(), &event, sizeof event);
    key.seenAt = nubo::X11KeyTap::Clock::now();
    return key;
}

void decodeKey(benchmark::State& state, KeySym sym, unsigned modifiers) {
    nubo::X11KeyDecoder decoder(g_display);
    const auto key = wireKey(sym, modifiers);
    for (auto _ : state) {
        auto event = decoder.decodeWire(key.wire.data(), int(key.wire.size()));
        benchmark::DoNotOptimize(event);
    }
}
BENCHMARK_CAPTURE(decodeKey, letter, XK_a, 0);
BENCHMARK_CAPTURE(decodeKey, shiftedSlash, XK_slash, ShiftMask);
BENCHMARK_CAPTURE(decodeKey, returnKey, XK_Return, 0);

// What the main thread pays per key: the queued call the record thread posts,
// the ledger check, the decode and the keyPressed signal to a slot.
void deliverQueued(benchmark::State& state) {
    auto ledger = std::make_shared<nubo::SyntheticKeyLedger>();
    nubo::X11KeyTap tap(ledger);
    if (!tap.install()) {
        state.SkipWithError("the key observer could not be installed");
        return;
    }
    qint64 received = 0;
    QObject::connect(&tap, &nubo::KeyTap::keyPressed, &tap, [&received](const nubo::KeyEvent& e) {
        received += e.text.size();
    });
    const auto key = wireKey(XK_a, 0);
    for (auto _ : state) {
        QMetaObject::invokeMethod(&tap, [&tap, key] { tap.deliverRecordedKey(key); }, Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents();
    }
    if (received != state.iterations()) state.SkipWithError("not every key reached the slot");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(deliverQueued);

// The same without the queue: ledger check, decode and signal only.
void deliverDirect(benchmark::State& state) {
    auto ledger = std::make_shared<nubo::SyntheticKeyLedger>();
    nubo::X11KeyTap tap(ledger);
    if (!tap.install()) {
        state.SkipWithError("the key observer could not be installed");
        return;
    }
    const auto key = wireKey(XK_a, 0);
    for (auto _ : state) tap.deliverRecordedKey(key);
}
BENCHMARK(deliverDirect);


}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_display = XOpenDisplay(nullptr);
    if (!g_display) {
        std::fprintf(stderr, "KeyObserverBench needs an X display\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XCloseDisplay(g_display);
    return 0;
}
