#include "builder/editor/BuilderEditorWidgets.h"

#include "ui/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace nubo::builderEditorWidgets {

void showText(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

void showText(QPlainTextEdit* field, const QString& text) {
    if (field->toPlainText() != text) field->setPlainText(text);
}

QLabel* heading(const QString& text, int pointSize, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    auto font = label->font();
    font.setBold(true);
    font.setPointSize(pointSize);
    label->setFont(font);
    return label;
}

QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(parent).css(Theme::Role::SecondaryText)));
    return label;
}

}  // namespace nubo::builderEditorWidgets
