/*
 * Appends a separate tab on each call, even for an address already open.
 */
#include "trigger/WexaBrowserTabs.h"

#include <QUuid>

namespace nubo {

void WexaBrowserTabs::newTab(const QString& address) {
    Tab tab;
    tab.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    tab.title = address == homeAddress ? QStringLiteral("Home") : QStringLiteral("New tab");
    tab.address = address;
    m_selectedID = tab.id;
    m_address = address;
    m_tabs.append(tab);
    // Emitted last, so directly connected slots find the list, selection and address already
    // agreeing.
    emit tabsChanged();
}

}  // namespace nubo
