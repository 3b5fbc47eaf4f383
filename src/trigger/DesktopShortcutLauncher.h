#pragma once

#include <QString>

#include <functional>

namespace nubo {

class TriggerContext;
struct Clip;

// Shortcuts that deliver no text: a website opens a tab of the built-in
// browser, an application shortcut starts an installed application. Both
// first remove the typed trigger from the window the user typed in.
class DesktopShortcutLauncher {
public:
    static constexpr int websiteAfterRemovalMs = 0;     // trigger removal already waits 50 ms
    static constexpr int launchAfterRemovalMs = 10;     // 60 ms after the Deletes in all

    explicit DesktopShortcutLauncher(TriggerContext& window);

    // A shortcut naming this application brings the main window forward
    // instead of starting a second copy. Defaults: the desktop file name of the
    // application ("<name>.desktop") and where that file is installed.
    void setOwnApplication(const QString& desktopId, const QString& desktopPath);

    // http and https only; any other address does nothing at all.
    void openWebsiteShortcut(const Clip& clip, int removeCount);
    // Starts the application of the desktop-file id (appBundleIdentifier) or
    // the desktop entry at appPath. A path that is not a launchable desktop
    // entry is never executed.
    void launchDesktopShortcut(const Clip& clip, int removeCount);

private:
    void removeThen(int removeCount, int extraDelayMs, std::function<void()> action);

    TriggerContext& m_window;
    QString m_ownDesktopId;
    QString m_ownDesktopPath;
};

}  // namespace nubo
