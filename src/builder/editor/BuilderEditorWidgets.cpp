/*
 * Helpers for building labels, refreshing text fields and rebuilding lists without losing the
 * keyboard. A rebuild needs its calls in order: focusedItem first, since clearLayout detaches the
 * widgets it searches, then refill the layout, then refocusItem with the saved index.
 */
#include "builder/editor/BuilderEditorWidgets.h"

#include "ui/MonospaceFont.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace nubo::builderEditorWidgets {

void showText(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

// setPlainText also drops the undo history and emits textChanged, so skipping equal text spares
// both when a page refreshes after each keystroke.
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

// The font comes in by value and keeps its size and weight; only the families and the fallback
// hint change.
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
            // Deletion waits for the event loop because the rebuild may have been started by a
            // signal from this very widget.
            widget->deleteLater();
        }
        delete item;
    }
}

int focusedItem(const QLayout* layout) {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return -1;
    // isAncestorOf also accepts the widget itself, so an item that has the focus directly is found
    // too.
    for (int i = 0; i < layout->count(); ++i)
        if (const QWidget* widget = layout->itemAt(i)->widget(); widget && widget->isAncestorOf(focus)) return i;
    return -1;
}

void refocusItem(QLayout* layout, int index, const QString& childName, QWidget* fallback) {
    QWidget* target = fallback;
    if (layout->count() > 0) {
        // A saved index of 4 with 3 items left becomes min(4, 2) = 2. The index must not be
        // negative: focusedItem's -1 has to be handled by the caller.
        QWidget* item = layout->itemAt(std::min(index, layout->count() - 1))->widget();
        // A spacer or nested layout has no widget, so the focus then goes to the fallback.
        QWidget* child = !item                             ? nullptr
                         : item->objectName() == childName ? item
                                                           : item->findChild<QWidget*>(childName);
        if (child) {
            // A widget added to a shown list appears only on the next turn; the focus needs it now.
            if (!item->testAttribute(Qt::WA_WState_ExplicitShowHide)) item->show();
            target = child;
        }
    }
    if (target) target->setFocus(Qt::OtherFocusReason);
}

}  // namespace nubo::builderEditorWidgets
