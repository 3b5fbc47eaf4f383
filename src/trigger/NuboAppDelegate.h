#pragma once

#include "platform/KeyEvent.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace nubo {

class KeyTap;

// Owns the global key observer and the trigger state that the observer, the
// picker, the expansion and the main window share. Reachable as current().
class NuboAppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr int tapRetryMs = 2000;
    static constexpr int trustPollMs = 1000;

    explicit NuboAppDelegate(KeyTap& keyTap, QObject* parent = nullptr);
    ~NuboAppDelegate() override;

    // The live delegate, or null; callers skip their access when it is null.
    static NuboAppDelegate* current();

    // Trigger state.
    bool pickerActive = false;
    bool triggerTracking = false;
    bool imagePromptMode = false;
    QString triggerBuffer;
    QString queryBuffer;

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

    // Keeps the observer's grabs of Return, keypad Enter and Tab in step with
    // triggerTracking, so those keys never reach the application while a trigger
    // is typed. Runs after every observed key and whenever the main loop goes
    // idle; a part that sets triggerTracking may call it to apply the change at once.
    void syncKeyGrabs();

private:
    void handleKey(const nubo::KeyEvent& event);
    void stopPermissionTimer();
    void startPermissionTimer(int intervalMs, void (NuboAppDelegate::*tick)());
    void retryTick();
    void trustTick();

    KeyTap& m_tap;
    QTimer* m_permissionTimer = nullptr;
    bool m_tapFailureReported = false;
    static QPointer<NuboAppDelegate> s_current;
};

}  // namespace nubo
