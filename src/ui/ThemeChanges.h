#pragma once

#include "ui/Theme.h"

#include <QString>

#include <functional>

class QAbstractButton;
class QWidget;

namespace nubo {

// Shows the whole application in `theme` at once: the palette, every widget
// with a style sheet (Qt keeps the palette a sheet was polished with, so their
// texts would stay in the old colours), and every view that follows the theme.
void applyThemeToApplication(const Theme& theme);

// Calls `restyle` with the application's theme now and after every theme change,
// for as long as `widget` lives: for the colours a view bakes into style sheets,
// palettes or symbol icons.
void followTheme(QWidget* widget, std::function<void(const Theme&)> restyle);

// Shows `name` on `button` in `role` of the application's theme, drawn again
// after every theme change; a later call replaces the symbol or the role.
void setThemedSymbol(QAbstractButton* button, const QString& name, Theme::Role role, int pixelSize = 18);

}  // namespace nubo
