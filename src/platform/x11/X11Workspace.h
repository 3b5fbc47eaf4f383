#pragma once

#include "platform/Workspace.h"

struct _XDisplay;

namespace nubo {

// The active top-level window through EWMH, read on a connection of its own.
// Windows can vanish between any two requests; every read is guarded so that
// such a window reads as gone instead of ending the process.
class X11Workspace : public Workspace {
public:
    X11Workspace();
    ~X11Workspace() override;
    X11Workspace(const X11Workspace&) = delete;
    X11Workspace& operator=(const X11Workspace&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    WindowRef frontmostWindow() override;
    bool activate(const WindowRef& window) override;
    // A window manager that handles _NET_ACTIVE_WINDOW runs on this display.
    bool windowManagerRuns();

    // A short name for notices: the class part of WM_CLASS without a reverse
    // domain prefix, else the instance, else the title.
    static QString readableAppName(const QString& wmClass, const QString& wmInstance, const QString& title);

private:
    unsigned long activeClientWindow();
    unsigned long clientForFocus();
    void describe(WindowRef& ref);

    _XDisplay* m_display = nullptr;
};

}  // namespace nubo
