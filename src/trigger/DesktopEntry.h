#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

// An installed application's launcher: the "[Desktop Entry]" group of a
// .desktop file. Its desktop-file id ("org.gnome.TextEditor.desktop") stands
// for a bundle identifier and its file path for an application path.
struct DesktopEntry {
    QString filePath;
    QString type;
    QString name;
    QString exec;
    QString icon;
    QString workingDirectory;   // "Path"
    bool hidden = false;        // "Hidden=true": the entry counts as deleted
    bool terminal = false;

    // Reads the file; nothing when it cannot be read or has no "[Desktop Entry]" group.
    static std::optional<DesktopEntry> load(const QString& filePath);
    static std::optional<DesktopEntry> parse(const QByteArray& content, const QString& filePath = {});

    // The file of a desktop-file id in the user's and the system's
    // "applications" folders (a "-" in the id may stand for a subfolder), the
    // user's first; empty when there is none.
    static QString locate(const QString& desktopId);

    // An application we can start: Type=Application, not hidden, with a command.
    bool isLaunchable() const;

    // The command as a program and its arguments, ready for a process started
    // without a shell: Exec unquoted and split, field codes for files and URLs
    // dropped (we open none), %i, %c and %k filled in, %% as "%". Nothing when
    // Exec is empty or its quoting is broken.
    std::optional<QStringList> launchArguments() const;
};

}  // namespace nubo
