#pragma once

#include <QObject>
#include <QStringList>

namespace nubo {

class ShortcutSelection;
class SidebarModel;
class TriggerContext;

// Ends the window's notice once the user moves on: most notices report what
// just happened, and the rules give them no other end. A change of page (a
// section, or a tool within one) or of the selection clears the notice,
// unless it was set in the same turn of the event loop (an action that both
// switches the page and reports keeps its report, whatever the order) or it
// states something that lasts.
class NoticeExpiry : public QObject {
    Q_OBJECT
public:
    NoticeExpiry(TriggerContext& state, SidebarModel& navigation, ShortcutSelection& selection,
                 QStringList lasting, QObject* parent = nullptr);

private:
    void noticeSet();
    void moveOn();

    TriggerContext& m_state;
    QStringList m_lasting;
    bool m_fresh = false;
};

}  // namespace nubo
