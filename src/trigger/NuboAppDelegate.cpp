#include "trigger/NuboAppDelegate.h"

#include "core/NotificationCenter.h"
#include "platform/KeyTap.h"

namespace nubo {

QPointer<NuboAppDelegate> NuboAppDelegate::s_current;

NuboAppDelegate::NuboAppDelegate(KeyTap& keyTap, QObject* parent) : QObject(parent), m_tap(keyTap) {
    s_current = this;
}

NuboAppDelegate::~NuboAppDelegate() = default;

NuboAppDelegate* NuboAppDelegate::current() { return s_current.data(); }

bool NuboAppDelegate::hasTap() const { return m_tap.isInstalled(); }
bool NuboAppDelegate::isTrusted() const { return m_tap.readiness().trusted(); }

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
        NotificationCenter::shared().post(notifications::wexaTapFailed);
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
