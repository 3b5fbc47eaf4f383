#pragma once

#include "core/ProcessExit.h"

#include <functional>

namespace nubo {

class DB;
class Defaults;
class MarketplaceStore;

// The end of the program, the same whatever asked for it: Control+Q, the
// tray's Quit and the signals of a logout end the event loop, then finish()
// runs. The ways out that cannot wait for it (the X server gone, a signal
// that comes again) land the same pending writes, the keys on their way to the
// keyring and those a page still holds back (HeldWrite) included, through ProcessExit.
// Every way out writes a library file whose last write failed once more, before
// the settings and the keyring; what still fails is named on stderr. Every way
// out first lets the copies and exports under way end (RunningWrite) or stops
// them, and names those not saved.
class QuitSequence {
public:
    // How long the quit waits for the keyring's calls (the key typed last on its
    // way) before it dismisses those still waiting: an unlock prompt nobody
    // answers keeps neither the program nor itself on the screen.
    static constexpr int keyringBoundMs = 1000;
    // How long a dismissed call may take to end before the process ends without it.
    static constexpr int dismissBoundMs = 500;
    // What the keyring gets on the other ways out, after the library and the
    // settings: short of ProcessExit's bound, so the keys it still holds are
    // named before the process ends.
    static constexpr int keyringExitBoundMs = ProcessExit::flushBoundMs / 2;
    // How long the work still running on other threads (a picture read, a
    // probe) is given to hear its end once everything is written, before the
    // process ends without it: a thread held in a system call never holds the quit.
    static constexpr int poolsBoundMs = 2000;

    // From here on any way out writes what the stores still hold (the
    // marketplace's listings too, when given).
    QuitSequence(Defaults& defaults, DB& library, MarketplaceStore* listings = nullptr);
    ~QuitSequence();
    QuitSequence(const QuitSequence&) = delete;
    QuitSequence& operator=(const QuitSequence&) = delete;

    // After the event loop. The values the pages hold back go on their way
    // first; then `closeDown` destroys the window and the long-lived objects:
    // no more input is taken and the library lands its writes. Then the keyring's
    // calls are finished and their answers applied (a model added or removed
    // reaches the stored list), and the settings are written. The calls that
    // have not answered in time (a second signal shortens the wait to
    // keyringExitBoundMs) are dismissed, and the keys they held named on
    // stderr. True when the keyring is done and may be released; false when a
    // call did not end even so: the caller ends the process without waiting for it.
    bool finish(const std::function<void()>& closeDown, int keyringWaitMs = keyringBoundMs);

private:
    Defaults& m_defaults;
};

}  // namespace nubo
