#pragma once

#include <QPalette>
#include <QString>

namespace nubo {

// The window's appearance from "nuboTheme": "Light" and "Dark" force one;
// every other value (the setting offers "Follow macOS") follows the desktop.
enum class Appearance { Light, Dark, System };

Appearance appearanceForTheme(const QString& theme);

// The palette to give the window: the desktop's own for System, otherwise a
// fixed light or dark one.
QPalette paletteFor(Appearance appearance, const QPalette& desktop);

}  // namespace nubo
