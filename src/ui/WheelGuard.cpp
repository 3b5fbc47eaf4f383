#include "ui/WheelGuard.h"

#include "ui/ApplicationFilter.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

namespace nubo {

namespace {

bool isValueControl(const QObject* object) {
    // A scroll bar is a slider too, but the wheel is what it is for.
    if (qobject_cast<const QScrollBar*>(object)) return false;
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object) ||
           qobject_cast<const QAbstractSlider*>(object);
}

// The editor whose viewport `object` is, when that editor sits inside a page
// that scrolls.
QAbstractScrollArea* editorInPage(QObject* object) {
    auto* viewport = qobject_cast<QWidget*>(object);
    QWidget* parent = viewport ? viewport->parentWidget() : nullptr;
    if (!qobject_cast<QTextEdit*>(parent) && !qobject_cast<QPlainTextEdit*>(parent)) return nullptr;
    auto* editor = static_cast<QAbstractScrollArea*>(parent);
    if (editor->viewport() != viewport) return nullptr;
    for (QWidget* above = editor->parentWidget(); above; above = above->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(above)) return editor;
    return nullptr;
}

class WheelGuard final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && isValueControl(watched)) {
            auto* control = static_cast<QWidget*>(watched);
            if ((control->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::Wheel) return false;
        QWidget* taker = nullptr;
        if (isValueControl(watched)) taker = static_cast<QWidget*>(watched);
        else if (QAbstractScrollArea* editor = editorInPage(watched)) taker = editor;
        if (!taker || taker->hasFocus()) return false;
        // Ignored and held back, the wheel goes on to the widgets around it.
        event->ignore();
        return true;
    }
};

}  // namespace

void installWheelGuard() {
    installApplicationFilter<WheelGuard>();
}

}  // namespace nubo
