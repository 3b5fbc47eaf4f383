#pragma once

struct _XDisplay;

namespace nubo {

// Collects the X errors of the requests made on `display` by this thread while
// the trap lives, instead of letting Xlib's default handler end the process
// (a window that vanished between two calls must never crash us).
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(_XDisplay* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has answered every request so far and returns the
    // first error code seen since the trap was set (0 when none).
    int sync();
    int errorCode() const { return m_error; }

    // The process-wide Xlib error handler forwards here.
    static int handleForXlib(_XDisplay* display, void* event);

private:
    _XDisplay* m_display;
    X11ErrorTrap* m_outer;
    int m_error = 0;
};

}  // namespace nubo
