#include "trigger/NuboAppDelegate.h"

#include "core/NotificationCenter.h"
#include "platform/KeyTap.h"
#include "platform/Workspace.h"
#include "trigger/KeyStateMachine.h"
#include "trigger/TriggerSession.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace nubo {

NuboAppDelegate::NuboAppDelegate(KeyTap& keyTap, TriggerSession& session, QObject* parent)
    : QObject(parent), m_tap(keyTap), m_session(session) {
    // Installing the observer makes the trigger road live: keys arrive here
    // only once install() has succeeded.
    connect(&m_tap, &KeyTap::keyPressed, this, &NuboAppDelegate::handleKey);
    m_ownWindowActive = [] { return QGuiApplication::focusWindow() != nullptr; };
}

std::function<bool()> NuboAppDelegate::activeWindowIsOurs(Workspace& workspace) {
    return [&workspace] { return workspace.frontmostWindow().pid == QCoreApplication::applicationPid(); };
}

NuboAppDelegate::~NuboAppDelegate() = default;

bool NuboAppDelegate::hasTap() const { return m_tap.isInstalled(); }
bool NuboAppDelegate::isTrusted() const { return m_tap.readiness().trusted(); }

void NuboAppDelegate::handleKey(const KeyEvent& event) {
    // The observer cannot hold a key back; the decision is carried out by the
    // grabs (Return, keypad Enter, Tab while tracking), by counting a
    // let-through ending key into the removed length, and by our own window
    // holding the focus where every key is taken (see KeyStateMachine.h).
    // While one of our own windows holds the keyboard (the main window, the
    // shortcut editor, the picker's prompt composer or rewrite editor), what the
    // user types there is theirs: it must not start or end triggers. Only the
    // image prompt takes its keys through the observer. In idle only a trigger
    // character can change anything, so only it asks who has the keyboard.
    const bool idle = !m_session.tracking() && !m_session.pickerActive() && !m_session.imagePromptMode();
    if ((!idle || startsTracking(event)) && !m_session.imagePromptMode() && m_ownWindowActive()) return;
    nuboSlashTap(m_session, event);
}

void NuboAppDelegate::applicationDidFinishLaunching() {
    if (isTrusted()) installSlashTap();
}

void NuboAppDelegate::installSlashTap() {
    if (hasTap()) return;
    if (m_tap.install()) {
        stopPermissionTimer();
        m_tapFailureReported = false;
        return;
    }
    if (!m_tapFailureReported) {
        m_tapFailureReported = true;
        notifications::post(notifications::TapFailed{});
    }
    if (m_permissionTimer) return;
    startPermissionTimer(tapRetryMs, &NuboAppDelegate::retryTick);
}

void NuboAppDelegate::requestSlashPermission() {
    if (isTrusted()) {
        installSlashTap();
        return;
    }
    // No system prompt exists here: the keyboard sheet explains what is missing
    // and we keep looking until the desktop offers what we need.
    stopPermissionTimer();
    startPermissionTimer(trustPollMs, &NuboAppDelegate::trustTick);
}

void NuboAppDelegate::retryTick() {
    if (hasTap()) {
        stopPermissionTimer();
        return;
    }
    installSlashTap();
}

void NuboAppDelegate::trustTick() {
    if (!isTrusted()) return;
    stopPermissionTimer();
    installSlashTap();
}

void NuboAppDelegate::startPermissionTimer(int intervalMs, void (NuboAppDelegate::*tick)()) {
    m_permissionTimer = new QTimer(this);
    m_permissionTimer->setInterval(intervalMs);
    connect(m_permissionTimer, &QTimer::timeout, this, tick);
    m_permissionTimer->start();
}

void NuboAppDelegate::stopPermissionTimer() {
    if (!m_permissionTimer) return;
    m_permissionTimer->stop();
    m_permissionTimer->deleteLater();
    m_permissionTimer = nullptr;
}

}  // namespace nubo
