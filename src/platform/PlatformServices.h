#pragma once

#include "platform/KeySender.h"
#include "platform/KeyTap.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"

#include <memory>

namespace nubo {

// The desktop services the application runs on; main() wires the real ones,
// tests wire fakes.
struct PlatformServices {
    std::unique_ptr<KeyTap> keyTap;
    std::unique_ptr<KeySender> keySender;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<Pasteboard> pasteboard;
};

// The X11 implementations (src/platform/x11).
PlatformServices createX11Platform();

}  // namespace nubo
