#pragma once

#include "core/DB.h"
#include "core/Defaults.h"
#include "core/WexaAccountStore.h"
#include "platform/fake/FakeKeyTap.h"
#include "platform/fake/FakePlatform.h"
#include "trigger/NuboAppDelegate.h"
#include "trigger/TriggerSession.h"
#include "trigger/TriggerContext.h"
#include "trigger/support/InstantDelays.h"
#include "trigger/support/RecordingPicker.h"

#include <QTemporaryDir>

#include <memory>

namespace nubo {

// Records Return and Tab as "return+grabbed" / "tab+grabbed" when they are
// sent while the observer still holds its grabs (they would come back to us).
struct GrabAwareKeySender : RecordingKeySender {
    explicit GrabAwareKeySender(const KeyTap& tap) : tap(tap) {}
    const KeyTap& tap;
    void returnKey() override { sent << (tap.grabsActive() ? "return+grabbed" : "return"); }
    void tab() override { sent << (tap.grabsActive() ? "tab+grabbed" : "tab"); }
};

// The main window's shared state over fakes: in-memory defaults with the
// account "abc" signed in, a trusted key observer, a recording key sender and
// picker, waits that run on the next turn of the loop, a profile store over a temporary data folder, the trigger session
// and the application delegate, the editor window "Mousepad" (id 42) to paste back into, and a
// temporary folder for files.
struct WindowFixture {
    WindowFixture();
    ~WindowFixture();

    // Signs `username` in (or out, with an empty name) through the user defaults.
    void signIn(const QString& username);
    // Waits until the notice line is not empty.
    bool waitForNotice(int timeoutMs = 2000);

    QTemporaryDir temp;
    Defaults defaults;
    FakeKeyTap tap;
    GrabAwareKeySender keys{tap};
    FakeWorkspace workspace;
    MemoryPasteboard pasteboard;
    RecordingPicker picker;
    InstantDelays delays;
    TriggerSession session{tap};
    std::unique_ptr<WexaAccountStore> account;
    std::unique_ptr<TriggerContext> window;
    std::unique_ptr<DB> db;
    NuboAppDelegate delegate{tap, session};
    WindowRef editor{42, 100, "Mousepad", "mousepad", "notes.txt - Mousepad", "Mousepad"};
};

}  // namespace nubo
