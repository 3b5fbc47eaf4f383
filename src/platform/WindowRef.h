#pragma once

#include <QString>
#include <QtGlobal>

namespace nubo {

// A top-level window of another application, as the workspace saw it.
struct WindowRef {
    quint64 id = 0;          // X window id; 0 = none
    qint64 pid = 0;          // _NET_WM_PID, 0 when unknown
    QString wmClass;         // the class part of WM_CLASS, e.g. "Gnome-terminal"
    QString wmInstance;      // the instance part, e.g. "gnome-terminal-server"
    QString title;
    QString appName;         // a readable application name for notices

    bool isValid() const { return id != 0; }
    bool operator==(const WindowRef& other) const { return id == other.id; }
};

}  // namespace nubo
