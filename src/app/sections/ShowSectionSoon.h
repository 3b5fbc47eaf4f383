#pragma once

#include "app/SidebarModel.h"

#include <QString>
#include <QTimer>

namespace nubo {

// Switching sections replaces the page whose button is still being clicked,
// so the switch waits for the click to finish.
inline void showSectionSoon(SidebarModel& navigation, const QString& section) {
    QTimer::singleShot(0, &navigation, [&navigation, section] { navigation.setSection(section); });
}

}  // namespace nubo
