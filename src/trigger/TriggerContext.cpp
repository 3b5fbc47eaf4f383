#include "trigger/TriggerContext.h"

#include "core/DB.h"
#include "core/Defaults.h"
#include "core/WexaAccountStore.h"
#include "platform/KeyTap.h"
#include "trigger/Delays.h"
#include "trigger/PasteBack.h"

#include <QDir>

namespace nubo {

TriggerContext::TriggerContext(Services services, QObject* parent) : QObject(parent), m_services(services) {
    m_pasteBack = new PasteBack(
        m_services.workspace, m_services.keys,
        [this] { return m_services.keyTap.readiness().trusted(); },
        [this](const QString& notice) { setNotice(notice); }, delays(), this);
    connect(&m_services.keyTap, &KeyTap::keyPressed, m_pasteBack, &PasteBack::countTyping);
}

Delays& TriggerContext::delays() const { return m_services.delays ? *m_services.delays : Delays::timers(); }

TriggerContext::~TriggerContext() = default;

bool TriggerContext::isSignedIn() const { return account && account->isAuthenticated(); }

QString TriggerContext::attachmentFolder() const {
    return db ? QDir(db->dir()).filePath(DB::attachmentsFolder) : QString();
}

void TriggerContext::setNotice(const QString& notice) {
    if (notice == m_notice) return;
    m_notice = notice;
    emit noticeChanged(notice);
}

void TriggerContext::bumpMetricsRevision() { emit metricsRevisionChanged(++m_metricsRevision); }

}  // namespace nubo
