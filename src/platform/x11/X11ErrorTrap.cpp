/*
 * Collects X errors for one display while a trap lives, on the thread that made it. Traps nest
 * through a thread-local chain, so they must end in reverse order of creation.
 */
#include "platform/x11/X11ErrorTrap.h"

#include <X11/Xlib.h>

namespace nubo {

namespace {
thread_local X11ErrorTrap* t_trap = nullptr;
XErrorHandler s_previous = nullptr;

int trapHandler(Display* display, XErrorEvent* event) {
    return X11ErrorTrap::handleForXlib(display, event);
}
}  // namespace

X11ErrorTrap::X11ErrorTrap(_XDisplay* display) : m_display(display), m_outer(t_trap) {
    // Installed each time: a toolkit that sets its own handler later would
    // otherwise silently take our errors.
    const XErrorHandler old = XSetErrorHandler(trapHandler);
    // In a nested trap the old handler is already ours; saving it would make handleForXlib call
    // itself without end.
    if (old != trapHandler) s_previous = old;
    t_trap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
    // Errors arrive late, so wait for them while this trap is still on the chain.
    if (m_display) XSync(m_display, False);
    t_trap = m_outer;
}

int X11ErrorTrap::sync() {
    if (m_display) XSync(m_display, False);
    return m_error;
}

int X11ErrorTrap::handleForXlib(_XDisplay* display, void* event) {
    auto* error = static_cast<XErrorEvent*>(event);
    for (X11ErrorTrap* trap = t_trap; trap; trap = trap->m_outer) {
        if (trap->m_display == display) {
            if (!trap->m_error) trap->m_error = error->error_code;
            return 0;
        }
    }
    return s_previous ? s_previous(display, error) : 0;
}

}  // namespace nubo
