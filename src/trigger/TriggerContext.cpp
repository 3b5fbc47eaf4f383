/*
 * Connects the desktop services to one PasteBack and holds the notice line and the metrics
 * counter, whose changes go out as signals. Paste notices pass through setPasteNotice, which may
 * keep an older line behind them, and end in setNotice, where text already shown emits nothing.
 */
#include "trigger/TriggerContext.h"

#include "core/DB.h"
#include "core/Defaults.h"
#include "core/UnsavedFiles.h"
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
        [this](const QString& notice) { setPasteNotice(notice); }, delays(), this);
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

void TriggerContext::setPasteNotice(const QString& notice) {
    const QString joint = QStringLiteral(" \u00B7 ");
    const qsizetype last = m_notice.lastIndexOf(joint);
    // Takes what follows the last joint, or the whole line without one. With "Pasted · X" shown
    // and X naming unsaved files, a new "Copied" gives "Copied · X", so old paste lines do not
    // pile up.
    const QString notSaved = last < 0 ? m_notice : m_notice.mid(last + joint.size());
    if (notSaved.isEmpty() || notice.endsWith(notSaved) || !UnsavedFiles::isNotice(notSaved)) return setNotice(notice);
    setNotice(notice.isEmpty() ? notSaved : notice + joint + notSaved);
}

void TriggerContext::bumpMetricsRevision() { emit metricsRevisionChanged(++m_metricsRevision); }

}  // namespace nubo
