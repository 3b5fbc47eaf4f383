#include "ui/ReturnPresses.h"

#include <QLineEdit>
#include <QPushButton>

namespace nubo {

void pressOnReturn(QPushButton* button, const QList<QLineEdit*>& fields) {
    for (QLineEdit* field : fields)
        QObject::connect(field, &QLineEdit::returnPressed, button, [button] {
            if (button->isEnabled()) button->click();
        });
}

}  // namespace nubo
