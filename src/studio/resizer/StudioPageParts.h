#pragma once

#include "core/Clip.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QToolButton;
class QWidget;

namespace nubo {

// Pieces the studio's tool pages share.

// A column of `width` (narrower when the window is), filled with the theme's
// panel colour at `opacity`.
QWidget* tintedPanel(QWidget* parent, int width, double opacity);
// A bold label; `points` above 0 also sets its size.
QLabel* boldLabel(const QString& text, QWidget* parent, int points = 0);
// A label in the theme's secondary text colour, its font scaled by `scale`.
QLabel* secondaryLabel(const QString& text, QWidget* parent, double scale = 1.0, bool bold = false);
// Gives `button` a menu of shortcuts filled each time it opens (the list can
// hold thousands); choosing one calls `pick`.
void attachShortcutMenu(QToolButton* button, std::function<QList<Clip>()> shortcuts,
                        std::function<void(const Clip&)> pick);

}  // namespace nubo
