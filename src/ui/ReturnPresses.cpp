#include "ui/ReturnPresses.h"

#include "ui/AccessibleControls.h"
#include "ui/ApplicationFilter.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace nubo {

namespace {

class FocusedButtonPresser final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || qobject_cast<QDialog*>(button->window()))
            return false;
        auto* push = qobject_cast<QPushButton*>(button);
        if (!push && !qobject_cast<QToolButton*>(button)) return false;
        // A push button made the default (or auto default) presses itself.
        if (push && (push->isDefault() || push->autoDefault())) return false;
        // Held down, the key presses once, as Space does.
        if (!key->isAutoRepeat()) button->click();
        return true;
    }
};

}  // namespace

void installReturnPresses() {
    installApplicationFilter<FocusedButtonPresser>();
}

void pressOnReturn(QPushButton* button, const QList<QLineEdit*>& fields) {
    // Assistive technology reads it as the form's default button, as in a dialog.
    markAsDefault(button);
    for (QLineEdit* field : fields)
        QObject::connect(field, &QLineEdit::returnPressed, button, [button] {
            if (button->isEnabled()) button->click();
        });
}

}  // namespace nubo
