#pragma once

#include "platform/KeyEvent.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace nubo {

class KeyTap;
class TriggerSession;
class Workspace;

// Installs the global key observer as soon as the desktop allows it, keeps
// polling readiness until then, and hands every observed key to the trigger
// session's state machine.
class NuboAppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr int tapRetryMs = 2000;
    static constexpr int trustPollMs = 1000;

    NuboAppDelegate(KeyTap& keyTap, TriggerSession& session, QObject* parent = nullptr);
    ~NuboAppDelegate() override;

    // Tells whether one of our own windows has the keyboard; keys typed there
    // drive no trigger. Without one, Qt's focus window answers.
    void setOwnWindowActive(std::function<bool()> check) { m_ownWindowActive = std::move(check); }
    // The desktop's answer: the active window belongs to this process. Qt's
    // focus window can lag behind the window manager's view after a dialog.
    static std::function<bool()> activeWindowIsOurs(Workspace& workspace);

    KeyTap& keyTap() const { return m_tap; }
    bool hasTap() const;
    bool isTrusted() const;
    bool tapFailureReported() const { return m_tapFailureReported; }
    const QTimer* permissionTimer() const { return m_permissionTimer; }

    // Installs the observer at once when the desktop allows it.
    void applicationDidFinishLaunching();
    // Creates the observer if none exists; on failure reports once per failure
    // streak and retries every 2 s.
    void installSlashTap();
    // Installs the observer as soon as the desktop allows it, polling every second.
    void requestSlashPermission();

private:
    void handleKey(const nubo::KeyEvent& event);
    void stopPermissionTimer();
    void startPermissionTimer(int intervalMs, void (NuboAppDelegate::*tick)());
    void retryTick();
    void trustTick();

    KeyTap& m_tap;
    TriggerSession& m_session;
    QTimer* m_permissionTimer = nullptr;
    bool m_tapFailureReported = false;
    std::function<bool()> m_ownWindowActive;
};

}  // namespace nubo
