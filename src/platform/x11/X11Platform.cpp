#include "platform/PlatformServices.h"
#include "platform/fake/FakeKeyTap.h"
#include "platform/fake/FakePlatform.h"

namespace nubo {

// Placeholder until the X11 services land: nothing is observed or sent.
PlatformServices createX11Platform() {
    PlatformServices s;
    s.keyTap = std::make_unique<FakeKeyTap>();
    static_cast<FakeKeyTap*>(s.keyTap.get())->installSucceeds = false;
    s.keySender = std::make_unique<RecordingKeySender>();
    s.workspace = std::make_unique<FakeWorkspace>();
    s.pasteboard = std::make_unique<MemoryPasteboard>();
    return s;
}

}  // namespace nubo
