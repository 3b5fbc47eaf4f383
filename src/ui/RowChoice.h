#pragma once

#include <QtGlobal>

#include <functional>

class QAbstractItemView;
class QModelIndex;
class QObject;
class QPainter;
class QRectF;
class QStyleOptionViewItem;
class QStyledItemDelegate;

namespace nubo {

// A list whose rows are chosen, as a click chooses one, by the keyboard and by
// assistive technology too: a click, Return, keypad Enter or Space on the
// current row (the place the arrow keys move), and the row's accessible press
// action (a screen reader's "activate") all call `choose` with that row. Qt's
// lists move their current row by the keys but choose nothing by it, and offer
// assistive technology a selection toggle, not a press.
// The view's own selection is turned off: it would follow the arrow keys and
// mark a row that was never chosen; the owner shows the chosen row itself.
// The view's delegate outlines the current row (paintRowFocus), or the view
// takes outlinedRowDelegate for rows drawn the stock way.
void chooseRowsBy(QAbstractItemView* view, std::function<void(const QModelIndex&)> choose);

// The outline of the row the keys act on, around `shape` (the row as its
// delegate draws it, corners of `radius`): drawn while the row is its view's
// current one and the view has the keyboard, nothing otherwise.
void paintRowFocus(QPainter* painter, const QStyleOptionViewItem& option, const QRectF& shape, qreal radius);

// Keeps the keyboard's place in `view` when its rows are built anew (a model
// reset, such as the one a removal brings): the row at the same place becomes
// current, or the last one when fewer are left. A Delete on the current row
// so leaves the next row current, or the one before it at the end. Call once
// the view has its model.
void keepCurrentRowPlace(QAbstractItemView* view);

// The stock drawing of a row with paintRowFocus's outline in place of the
// style's own focus frame, which is faint and shown only after a Tab.
QStyledItemDelegate* outlinedRowDelegate(QObject* parent);

}  // namespace nubo
