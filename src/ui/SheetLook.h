#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QVBoxLayout;
class QLayout;
class QWidget;

namespace nubo {

// Drawing helpers shared by the sheets: accents, badges, texts, the sheet's
// column, and replacing a list's rows while one of them may still be handling a click.

// A collection's accent in the theme `widget` is shown in.
QColor collectionColor(const QString& name, const QWidget* widget);
// The style of a sheet's prominent button: Brand fill while enabled, a faint one while not.
QString prominentButtonStyle(const QWidget* widget);
// A collection's symbol drawn in its accent.
QLabel* collectionSymbolLabel(const QString& name, QWidget* parent, int pixelSize = 16);
// A capsule badge: bold text in `color` on `color` at `fillOpacity`.
QLabel* capsuleBadge(const QString& text, const QColor& color, double fillOpacity, int pointSize, int horizontalInset,
                     int verticalInset, QWidget* parent);
QLabel* secondaryText(const QString& text, QWidget* parent, double scale = 1.0);
QLabel* titleText(const QString& text, QWidget* parent, int pointSize);

// Detaches and later deletes every item of `layout`, so a row's own button may trigger the rebuild.
// When the keyboard was on a control of a row, it goes, once the new rows
// show, to the same control of the row now at that place (the next row after
// a removal), or of the last row when fewer are left.
void clearRows(QLayout* layout);

// The column a sheet is laid out in: its margins and spacing, the title and
// the explanation under it. Every sheet shares the inset and the title size.
QVBoxLayout* sheetColumn(QWidget* sheet, int spacing, const QString& title, const QString& explanation,
                         double explanationScale = 1.0);
// A scrolling list that fills the rest of `column`; returns the rows' layout.
QVBoxLayout* addScrollingRows(QVBoxLayout* column, QWidget* owner);
// Scrolls the list `row` lies in until all of it is in sight, once the rows
// just added are laid out (a row added at the end lands below the rows in view).
void scrollRowIntoView(QWidget* row);

}  // namespace nubo
