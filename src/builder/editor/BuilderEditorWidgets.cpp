#include "builder/editor/BuilderEditorWidgets.h"

#include "ui/MonospaceFont.h"
#include "ui/Theme.h"

#include <QFont>
#include <QLabel>
#include <QLayout>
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

QFont monospaced(QFont font) {
    font.setFamilies(monospaceFont().families());
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

void clearLayout(QLayout* layout) {
    while (auto* item = layout->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

}  // namespace nubo::builderEditorWidgets
