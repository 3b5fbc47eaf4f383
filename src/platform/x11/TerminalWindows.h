#pragma once

#include <QString>

namespace nubo {

// Terminal emulators take the paste chord as Control+Shift+V (Control+V is a
// literal ^V there). Either part of WM_CLASS may name the terminal; the match
// ignores case.
bool isTerminalWindowClass(const QString& wmClass, const QString& wmInstance);

}  // namespace nubo
