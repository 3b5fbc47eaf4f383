#pragma once

#include <QString>

class QFont;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace nubo {

// Small shared pieces of the editor's steps.
namespace builderEditorWidgets {

// Sets a field's text only when it differs, so typing keeps its cursor.
void showText(QLineEdit* field, const QString& text);
void showText(QPlainTextEdit* field, const QString& text);
QLabel* heading(const QString& text, int pointSize, QWidget* parent);
QLabel* note(const QString& text, QWidget* parent);
QFont monospaced(QFont font);
// Removes every item; widgets leave at once (out of findChild's reach) and are deleted later.
void clearLayout(QLayout* layout);
// The index of the item of `layout` whose widget holds the keyboard, or -1.
int focusedItem(const QLayout* layout);
// Keeps the keyboard in a list that was just rebuilt: gives it to the item at
// `index` when that item is named `childName`, else to its child of that name
// (the last item's when the list got shorter), or to `fallback` when no item
// is left. Without this the keyboard would fall to whatever follows in the
// window, the floating voice button among others.
void refocusItem(QLayout* layout, int index, const QString& childName, QWidget* fallback);

}  // namespace builderEditorWidgets
}  // namespace nubo
