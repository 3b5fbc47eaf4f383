#pragma once

#include "core/Clip.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QListWidget;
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
// Keeps `list`'s rows within its width: a long file name is cut in the middle
// with "…", as the editor's attachment names are, so its extension stays in view.
void fitFileNames(QListWidget* list);
// Makes the rows of a list of files (each row's path in Qt::UserRole) chosen by
// a click, the keys and assistive technology alike, the keyboard's place
// outlined (chooseRowsBy); `choose` gets the row's path.
void chooseFilesBy(QListWidget* list, std::function<void(const QString& path)> choose);
// The path of `list`'s current row, none without one: a list rebuilt after a
// choice puts the keyboard's place back on that path's row (setCurrentFile).
QString currentFile(const QListWidget* list);
void setCurrentFile(QListWidget* list, const QString& path);
// Gives `button` a menu of shortcuts filled each time it opens (the list can
// hold thousands); choosing one calls `pick`. Without shortcuts the menu says
// `none` in an entry that does nothing, rather than opening empty.
void attachShortcutMenu(QToolButton* button, std::function<QList<Clip>()> shortcuts,
                        std::function<void(const Clip&)> pick, const QString& none);

}  // namespace nubo
