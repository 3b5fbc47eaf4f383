#pragma once

#include <QList>
#include <QString>

namespace nubo {

// One installed application: a launcher found in the desktop's application
// folders. The desktop-file id stands for a bundle identifier, the launcher's
// path for the application's path.
struct DesktopApp {
    QString bundleIdentifier;   // "org.gnome.TextEditor" (the file's id without ".desktop")
    QString name;
    QString path;
    QString icon;               // the entry's Icon= (a theme name or an absolute file)

    const QString& id() const { return bundleIdentifier; }
    bool operator==(const DesktopApp&) const = default;
};

}  // namespace nubo
