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
    QString name;               // "Name[locale]" for the locale given to parse, else "Name"
    QString exec;
    QString icon;
    QString workingDirectory;   // "Path"
    bool hidden = false;        // "Hidden=true": the entry counts as deleted
    bool terminal = false;
    bool noDisplay = false;     // "NoDisplay=true": installed, but not for menus and lists

    // The largest launcher read: one with every translation takes a few
    // dozen KB; a larger file is not one.
    static constexpr qint64 largestFile = qint64(256) << 10;

    // Reads the file; nothing when it cannot be read, is larger than
    // largestFile or has no "[Desktop Entry]" group.
    // `locale` ("de_DE.UTF-8@euro" form) picks the localised name; by default
    // the user's messages locale (LC_ALL, LC_MESSAGES, LANG).
    static std::optional<DesktopEntry> load(const QString& filePath, const QString& locale = messagesLocale());
    static std::optional<DesktopEntry> parse(const QByteArray& content, const QString& filePath = {},
                                             const QString& locale = messagesLocale());
    static QString messagesLocale();

    // The folders that hold launchers, lowest priority first: the flatpak and
    // snap exports, XDG_DATA_DIRS from its last entry to its first, then
    // XDG_DATA_HOME; each with "/applications" appended, each once.
    static QStringList applicationFolders();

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
