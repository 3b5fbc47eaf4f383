/*
 * Turns a clip into a browser tab, a window activation or a detached process. Each request is
 * checked in full first, and only then does removeThen delete the typed trigger and queue the
 * action, so a refused shortcut leaves the typed text where it is. The actions run later from a
 * callback, so they carry copies of what they need and a QPointer to the context, which they test
 * before use. The own desktop id and path, set by the constructor or setOwnApplication, are
 * compared before any launcher is looked up.
 */
#include "trigger/DesktopShortcutLauncher.h"

#include "core/Clip.h"
#include "trigger/Delays.h"
#include "trigger/DesktopEntry.h"
#include "trigger/PasteBack.h"
#include "trigger/BrowserHandle.h"
#include "trigger/TriggerContext.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace nubo {

namespace {

QString notFoundMessage(const Clip& clip) {
    return QStringLiteral("Could not find ") + clip.name +
           QStringLiteral(" on this computer. Refresh Desktop apps to update the list.");
}

QString openFailedMessage(const Clip& clip, const QString& reason) {
    return QStringLiteral("Could not open ") + clip.name + QStringLiteral(": ") + reason;
}

// Folds an unset value and an empty string into one case, so callers only need isEmpty().
QString nonEmpty(const std::optional<QString>& value) { return value.value_or(QString()); }

QString noTerminalMessage(const Clip& clip) {
    return openFailedMessage(clip, QStringLiteral("it runs in a terminal, and no terminal was found on this computer. "
                                                  "Install one (for example xterm), then try again."));
}

// Terminals in the order they are looked for on PATH, each with the argument
// after which it takes a program and that program's own arguments, one by one.
struct Terminal {
    const char* program;
    const char* runs;
};
constexpr Terminal terminals[] = {
    {"x-terminal-emulator", "-e"},   // the desktop's chosen terminal, where the system keeps one
    {"gnome-terminal", "--"},
    {"konsole", "-e"},
    {"xfce4-terminal", "-x"},
    {"mate-terminal", "-x"},
    {"terminator", "-x"},
    {"alacritty", "-e"},
    {"urxvt", "-e"},
    {"xterm", "-e"},
};

// `command` run inside the desktop's terminal; nothing when none is installed.
std::optional<QStringList> inTerminal(const QStringList& command) {
    for (const Terminal& terminal : terminals) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(terminal.program));
        // With xterm found at /usr/bin/xterm, the command {"top", "-d", "5"} becomes
        // {"/usr/bin/xterm", "-e", "top", "-d", "5"}. Arguments stay separate entries, so no
        // quoting is needed.
        if (!path.isEmpty()) return QStringList{path, QString::fromLatin1(terminal.runs)} + command;
    }
    return std::nullopt;
}

}  // namespace

DesktopShortcutLauncher::DesktopShortcutLauncher(TriggerContext& window) : m_window(window) {
    const QString name = QGuiApplication::desktopFileName();
    // Without a desktop file name both own fields stay empty, which launchDesktopShortcut treats
    // as matching nothing.
    if (!name.isEmpty()) {
        m_ownDesktopId = name.endsWith(QStringLiteral(".desktop")) ? name : name + QStringLiteral(".desktop");
        m_ownDesktopPath = DesktopEntry::locate(m_ownDesktopId);
    }
}

void DesktopShortcutLauncher::setOwnApplication(const QString& desktopId, const QString& desktopPath) {
    m_ownDesktopId = desktopId;
    m_ownDesktopPath = desktopPath;
}

void DesktopShortcutLauncher::removeThen(int removeCount, int extraDelayMs, std::function<void()> action) {
    // The removal finishes later, when the context may already be destroyed; the QPointer then
    // reads null and the action is dropped.
    QPointer<TriggerContext> window(&m_window);
    m_window.pasteBack().removeTriggerFromReturnApp(
        m_window.returnApp, removeCount, [window, extraDelayMs, action = std::move(action)] {
            if (!window) return;
            // Zero or less runs the action directly in the removal's callback; a positive delay
            // goes through the context's own timer.
            if (extraDelayMs <= 0) action();
            else window->delays().after(extraDelayMs, window, action);
        });
}

void DesktopShortcutLauncher::openWebsiteShortcut(const Clip& clip, int removeCount) {
    const QString text = nonEmpty(clip.webURL);
    if (text.isEmpty()) return;
    // Strict parsing rejects a malformed address instead of repairing it, so it ends at the
    // validity check below.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return;
    const QString scheme = url.scheme().toLower();
    // Returning before removeThen keeps the typed trigger in place for a refused scheme.
    if (scheme != u"http" && scheme != u"https") return;
    const QString address = url.toString(QUrl::FullyEncoded);
    const QString name = clip.name;
    QPointer<TriggerContext> window(&m_window);
    removeThen(removeCount, websiteAfterRemovalMs, [window, address, name] {
        if (!window) return;
        if (window->browser) window->browser->newTab(address);
        emit window->browserRequested();
        window->activateSelf();
        window->setNotice(QStringLiteral("Opened ") + name + QStringLiteral(" in Nubo Browser"));
    });
}

void DesktopShortcutLauncher::launchDesktopShortcut(const Clip& clip, int removeCount) {
    // The catalog names an application by its desktop-file id without ".desktop".
    QString desktopId = nonEmpty(clip.appBundleIdentifier);
    // Both locate and m_ownDesktopId work with the full id, so "org.gnome.TextEditor" becomes
    // "org.gnome.TextEditor.desktop" before either is used.
    if (!desktopId.isEmpty() && !desktopId.endsWith(QStringLiteral(".desktop"))) desktopId += QStringLiteral(".desktop");
    const QString appPath = nonEmpty(clip.appPath);
    // Either the id or the path is enough. The emptiness tests matter: without them a clip lacking
    // an id would match an own id that was never set.
    const bool ownApplication = (!desktopId.isEmpty() && desktopId == m_ownDesktopId) ||
                                (!appPath.isEmpty() && appPath == m_ownDesktopPath);
    if (ownApplication) {
        QPointer<TriggerContext> window(&m_window);
        removeThen(removeCount, websiteAfterRemovalMs, [window] {
            if (window) window->activateSelf();
        });
        return;
    }

    QString location = desktopId.isEmpty() ? QString() : DesktopEntry::locate(desktopId);
    // The id wins over the stored path, which serves only when the id is missing or no longer
    // resolves.
    if (location.isEmpty()) location = appPath;
    if (location.isEmpty() || !QFileInfo::exists(location)) {
        m_window.setNotice(notFoundMessage(clip));
        return;
    }
    // Only a launcher is ever started: a path to a program, a script or any
    // other file is refused before anything is deleted in the other window.
    const auto entry = location.endsWith(QStringLiteral(".desktop")) ? DesktopEntry::load(location) : std::nullopt;
    // An unreadable file, an entry that is not launchable and a broken Exec all end as the same
    // empty optional, and so share one notice.
    const auto arguments = entry && entry->isLaunchable() ? entry->launchArguments() : std::nullopt;
    if (!arguments) {
        m_window.setNotice(openFailedMessage(clip, QStringLiteral("it is not an application launcher (.desktop file).")));
        return;
    }

    // A program that talks to a terminal (Terminal=true) gets one of its own.
    const auto run = entry->terminal ? inTerminal(*arguments) : arguments;
    // The terminal is looked up before removeThen, so its absence is reported while the typed
    // trigger still stands.
    if (!run) {
        m_window.setNotice(noTerminalMessage(clip));
        return;
    }

    // Copied out because entry is a local that is gone by the time the queued action runs.
    const QString workingDirectory = entry->workingDirectory;
    const QStringList command = *run;
    QPointer<TriggerContext> window(&m_window);
    removeThen(removeCount, launchAfterRemovalMs, [window, clip, command, workingDirectory] {
        if (!window) return;
        QProcess process;
        process.setProgram(command.first());
        process.setArguments(command.mid(1));
        // An empty Path, or one that is not an existing folder, falls back to the home folder.
        process.setWorkingDirectory(QFileInfo(workingDirectory).isDir() ? workingDirectory : QDir::homePath());
        // A program that reads standard input gets end of file at once instead of sharing this
        // application's input.
        process.setStandardInputFile(QProcess::nullDevice());
        // A detached program outlives the local QProcess. The trigger is already deleted here, so
        // a failed start can only be reported.
        if (!process.startDetached()) window->setNotice(openFailedMessage(clip, process.errorString()));
    });
}

}  // namespace nubo
