#pragma once

#include <QString>

class QLabel;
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
// The search field beside one action button, wrapping under it when narrow.
QWidget* searchRow(DB& db, const QString& placeholder, QPushButton* action, QWidget* parent);

}  // namespace nubo
