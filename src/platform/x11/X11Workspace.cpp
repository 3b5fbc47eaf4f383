/*
 * Finds the window the user works in and brings a given window to the front, with Xlib requests
 * and the EWMH properties that window managers keep. frontmostWindow takes the published active
 * window, or else climbs from the input focus, and then has describe fill in process, class and
 * title. activate asks the window manager, or raises and focuses the window itself when none runs.
 * Both put an X11ErrorTrap around their requests and sync it before they report a result.
 */
#include "platform/x11/X11Workspace.h"

#include "platform/x11/X11ErrorTrap.h"

#include <QByteArray>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace nubo {

namespace {

// One property as raw items; empty when missing or of another type/format.
QByteArray readProperty(Display* display, Window window, Atom property, Atom type, int format, int* count = nullptr) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    QByteArray out;
    // Reads at most 1 << 16 four-byte units, 262144 bytes; a longer value is cut there. A missing
    // property still returns Success, so type and format are compared as well.
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actualType, &actualFormat,
                           &items, &after, &data) == Success
        && data && actualType == type && actualFormat == format) {
        // Xlib hands 32-bit items back as longs.
        const int itemSize = format == 32 ? int(sizeof(long)) : format / 8;
        out = QByteArray(reinterpret_cast<const char*>(data), int(items) * itemSize);
        if (count) *count = int(items);
    }
    // Xlib can allocate data even when the items do not match, so it is freed on both paths.
    if (data) XFree(data);
    return out;
}

// 0 stands for a missing property, which the callers read as no window or no known process.
unsigned long firstLong(const QByteArray& items) {
    return items.size() >= int(sizeof(long)) ? *reinterpret_cast<const unsigned long*>(items.constData()) : 0;
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

}  // namespace

X11Workspace::X11Workspace() : m_display(XOpenDisplay(nullptr)) {}

X11Workspace::~X11Workspace() {
    if (m_display) XCloseDisplay(m_display);
}

bool X11Workspace::windowManagerRuns() {
    if (!m_display) return false;
    X11ErrorTrap trap(m_display);
    const Window root = DefaultRootWindow(m_display);
    const Window check = firstLong(readProperty(m_display, root, atom(m_display, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32));
    if (!check) return false;
    // A stale check window (a window manager that has gone) does not count.
    const Window self = firstLong(readProperty(m_display, check, atom(m_display, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32));
    return trap.sync() == 0 && self == check;
}

unsigned long X11Workspace::activeClientWindow() {
    const Window root = DefaultRootWindow(m_display);
    return firstLong(readProperty(m_display, root, atom(m_display, "_NET_ACTIVE_WINDOW"), XA_WINDOW, 32));
}

unsigned long X11Workspace::clientForFocus() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    const Window root = DefaultRootWindow(m_display);
    if (focus == None || focus == PointerRoot || focus == root) return 0;
    // Walk up to the client window a window manager marked with WM_STATE;
    // with no window manager, the top-level child of the root stands in.
    const Atom wmState = atom(m_display, "WM_STATE");
    Window topLevel = focus;
    // With root > frame > client > focus, the climb returns client if that carries WM_STATE;
    // otherwise it ends at the root with topLevel set to frame. A failed XQueryTree gives 0, no
    // window.
    for (Window w = focus; w && w != root;) {
        int count = 0;
        readProperty(m_display, w, wmState, wmState, 32, &count);
        if (count > 0) return w;
        Window rootReturn = None, parent = None, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(m_display, w, &rootReturn, &parent, &children, &n)) return 0;
        if (children) XFree(children);
        topLevel = w;
        w = parent;
    }
    return topLevel;
}

void X11Workspace::describe(WindowRef& ref) {
    const Window w = ref.id;
    ref.pid = qint64(firstLong(readProperty(m_display, w, atom(m_display, "_NET_WM_PID"), XA_CARDINAL, 32)));
    XClassHint hint{nullptr, nullptr};
    if (XGetClassHint(m_display, w, &hint)) {
        ref.wmInstance = QString::fromLocal8Bit(hint.res_name);
        ref.wmClass = QString::fromLocal8Bit(hint.res_class);
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    const QByteArray netName = readProperty(m_display, w, atom(m_display, "_NET_WM_NAME"), atom(m_display, "UTF8_STRING"), 8);
    if (!netName.isEmpty()) {
        ref.title = QString::fromUtf8(netName);
    } else {
        XTextProperty text{};
        if (XGetWMName(m_display, w, &text) && text.value) {
            char** list = nullptr;
            int n = 0;
            // A positive result counts characters that could not be converted, and the text is
            // still usable; errors are negative.
            if (Xutf8TextPropertyToTextList(m_display, &text, &list, &n) >= Success && list && n > 0)
                ref.title = QString::fromUtf8(list[0]);
            if (list) XFreeStringList(list);
            XFree(text.value);
        }
    }
    ref.appName = readableAppName(ref.wmClass, ref.wmInstance, ref.title);
}

// Only two dots or more count as a reverse domain, so "foo.bar" becomes "Foo.bar". A name such as
// "a.b." leaves an empty last part and falls back to the title.
QString X11Workspace::readableAppName(const QString& wmClass, const QString& wmInstance, const QString& title) {
    QString name = !wmClass.isEmpty() ? wmClass : wmInstance;
    if (name.count(QLatin1Char('.')) >= 2) name = name.section(QLatin1Char('.'), -1);   // org.gnome.Nautilus
    if (name.isEmpty()) return title;
    name[0] = name[0].toUpper();
    return name;
}

WindowRef X11Workspace::frontmostWindow() {
    WindowRef ref;
    if (!m_display) return ref;
    X11ErrorTrap trap(m_display);
    ref.id = activeClientWindow();
    // Without a window manager no active window is published, so the input focus decides.
    if (!ref.id || trap.sync()) ref.id = clientForFocus();
    if (!ref.id) return {};
    describe(ref);
    // The window went away while we read it.
    if (trap.sync()) return {};
    return ref;
}

bool X11Workspace::activate(const WindowRef& window) {
    if (!m_display || !window.isValid()) return false;
    const Window w = window.id;
    {
        // This check has a trap of its own, so a window that is gone ends the call before anything
        // is sent.
        X11ErrorTrap trap(m_display);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_display, w, &attributes) || trap.sync()) return false;
    }
    X11ErrorTrap trap(m_display);
    const Window root = DefaultRootWindow(m_display);
    if (windowManagerRuns()) {
        // EWMH wants this request as a client message to the root with both substructure masks;
        // that way the window manager receives it, not the target window.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = atom(m_display, "_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;   // source: a pager, which window managers obey without focus-stealing checks
        event.xclient.data.l[1] = CurrentTime;
        event.xclient.data.l[2] = 0;
        XSendEvent(m_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(m_display, w);
        // Focusing a window that is not viewable is a BadMatch error, which the trap turns into a
        // false result.
        XSetInputFocus(m_display, w, RevertToParent, CurrentTime);
    }
    // True means the requests raised no X error; a window manager may still act on the message
    // later or not at all.
    return trap.sync() == 0;
}

}  // namespace nubo
