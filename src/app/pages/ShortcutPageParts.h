#pragma once

#include <QString>

class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace nubo {

class DB;

// Controls the shortcut list pages share.

// A search field on the store's one search text: typing here changes the
// text every list page searches with, and a change made elsewhere shows here.
QLineEdit* sharedSearchField(DB& db, const QString& placeholder, QWidget* parent);
// A button with a leading symbol; `prominent` fills it with the brand colour.
QPushButton* pageButton(const QString& title, const QString& symbol, bool prominent, QWidget* parent);
// The bold count line above a list.
QLabel* countLine(QWidget* parent);
// Deletes the widgets of `layout` once the current event is over (a card's own
// click may be what asked for the rebuild).
void clearLater(QLayout* layout);

}  // namespace nubo
