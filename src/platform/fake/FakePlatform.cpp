/*
 * Logs key presses and window activations in memory instead of performing them.
 */
#include "platform/fake/FakePlatform.h"

namespace nubo {

void RecordingKeySender::backspace(int count) {
    for (int i = 0; i < count; ++i) sent << "backspace";
}

bool FakeWorkspace::activate(const WindowRef& window) {
    // A refused activation leaves `activated` and `front` untouched.
    if (!activateSucceeds || !window.isValid()) return false;
    activated << window.id;
    front = window;
    return true;
}

}  // namespace nubo
