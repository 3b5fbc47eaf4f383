/*
 * Turns the readiness flags into sentences for the user, one for each gap found.
 */
#include "platform/KeyTap.h"

namespace nubo {

QStringList KeyboardReadiness::missing() const {
    QStringList out;
    if (!displayReachable) {
        out << (waylandWithoutX
                    ? QStringLiteral("This is a Wayland session without an X server (XWayland) for Nubo to reach.")
                    : QStringLiteral("No X display could be opened (DISPLAY is not set or not reachable)."));
        // Extensions belong to a display, so without one their flags say nothing: only the display
        // line is returned.
        return out;
    }
    if (!recordAvailable)
        out << QStringLiteral("The X server does not offer the RECORD extension, so typed keys cannot be watched.");
    if (!xtestAvailable)
        out << QStringLiteral("The X server does not offer the XTEST extension, so keys cannot be sent.");
    return out;
}

}  // namespace nubo
