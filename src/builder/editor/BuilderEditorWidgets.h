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

}  // namespace builderEditorWidgets
}  // namespace nubo
