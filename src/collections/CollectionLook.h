#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QAbstractButton;
class QBoxLayout;
class QDialog;
class QLabel;
class QPainter;
class QPushButton;
class QToolButton;
class QWidget;

namespace nubo {

class Theme;

// The few shared controls of the Collections page's views. Their colours are
// the shared theme's roles, plus the platform purple the page is drawn in.

// The Collections page's accent: the platform purple of `theme`.
QColor collectionAccent(const Theme& theme);
// `color` at `opacity` (0 to 1).
QColor tinted(QColor color, double opacity);

// symbolIcon() drawn once per name, colour and size: rows and buttons ask
// for the same few icons on every repaint. Main thread only.
QIcon cachedSymbolIcon(const QString& name, const QColor& color, int pixelSize = 16);
// A font of the application's family at `pointSize`, with `weight`.
QFont collectionFont(double pointSize, QFont::Weight weight = QFont::Normal);
// The whole pixels `text` takes in `font` as `painter` draws it: its advance on
// the painter's device, rounded up, so a box of that width never cuts it.
int paintedWidth(const QPainter* painter, const QFont& font, const QString& text);
// A button with a symbol and a title; `prominent` fills it with purple.
QPushButton* symbolButton(const QString& symbol, const QString& title, QWidget* parent, bool prominent = false);
// Shows `title` on such a button and names it so: a screen reader hears the
// words on it, with "&" read once.
void setButtonTitle(QPushButton* button, const QString& title);
// An icon-only button; the tooltip doubles as its accessible name. A click
// gives it the keyboard, as a push button takes it.
QToolButton* symbolToolButton(const QString& symbol, const QColor& color, const QString& tooltip, QWidget* parent,
                              int pixelSize = 16);
void setSymbol(QAbstractButton* button, const QString& symbol, const QColor& color, int pixelSize = 16);
QLabel* captionLabel(const QString& text, QWidget* parent, bool secondary = true, double pointSize = 9);
// The foot of a sheet: its hidden red error line, then "Cancel" (rejects) and
// the prominent `primaryTitle`, the default button (Return presses it), which
// is returned for the caller to connect.
QPushButton* addSheetFooter(QDialog* sheet, QBoxLayout* column, QLabel*& error, const QString& primaryTitle);
// Gives a sheet of fixed width the height its wrapped texts need at that
// width; call it whenever a line appears, goes or changes.
void fitSheetHeight(QDialog* sheet);
// Grows a sheet whose content scrolls (never shrinks it) to the height its
// column asks for, within the screen: a line that appears takes room of its
// own instead of pushing fields out of sight.
void growSheetToFit(QDialog* sheet);

}  // namespace nubo
