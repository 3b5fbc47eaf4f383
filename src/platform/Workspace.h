#pragma once

#include "platform/WindowRef.h"

namespace nubo {

// The desktop's windows: which one is in front, and bringing one back.
class Workspace {
public:
    virtual ~Workspace() = default;
    // The active top-level window, or an invalid ref when none.
    virtual WindowRef frontmostWindow() = 0;
    // Activates `window`; false when it no longer exists.
    virtual bool activate(const WindowRef& window) = 0;
};

}  // namespace nubo
