#include "ui/ReturnPresses.h"

#include "ui/AccessibleControls.h"

#include <QLineEdit>
#include <QPushButton>

namespace nubo {

void pressOnReturn(QPushButton* button, const QList<QLineEdit*>& fields) {
    // Assistive technology reads it as the form's default button, as in a dialog.
    markAsDefault(button);
    for (QLineEdit* field : fields)
        QObject::connect(field, &QLineEdit::returnPressed, button, [button] {
            if (button->isEnabled()) button->click();
        });
}

}  // namespace nubo
