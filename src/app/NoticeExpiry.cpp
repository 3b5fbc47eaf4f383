/*
 * Clears the shown notice on a page or selection change, with a one-turn grace period kept in
 * m_fresh: noticeSet() raises it and moveOn() respects it.
 */
#include "app/NoticeExpiry.h"

#include "app/SidebarModel.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "trigger/TriggerContext.h"

#include <QTimer>

namespace nubo {

NoticeExpiry::NoticeExpiry(TriggerContext& state, SidebarModel& navigation, ShortcutSelection& selection,
                           QStringList lasting, QObject* parent)
    : QObject(parent), m_state(state), m_lasting(std::move(lasting)) {
    connect(&state, &TriggerContext::noticeChanged, this, &NoticeExpiry::noticeSet);
    connect(&navigation, &SidebarModel::sectionChanged, this, &NoticeExpiry::moveOn);
    connect(&navigation, &SidebarModel::pageTurned, this, &NoticeExpiry::moveOn);
    connect(&selection, &ShortcutSelection::changed, this, &NoticeExpiry::moveOn);
}

void NoticeExpiry::noticeSet() {
    if (m_fresh) return;
    m_fresh = true;
    // A zero timer fires once control is back in the event loop, so a page change later in the
    // same call chain still finds m_fresh set.
    QTimer::singleShot(0, this, [this] { m_fresh = false; });
}

void NoticeExpiry::moveOn() {
    const QString notice = m_state.notice();
    // Lasting notices are matched by their whole text.
    if (notice.isEmpty() || m_fresh || m_lasting.contains(notice)) return;
    m_state.setNotice(QString());
}

}  // namespace nubo
