/*
 * Fills a message box with a destructive button and a standard Cancel, leaving showing it to the
 * caller.
 */
#include "ui/RemovalConfirmation.h"

#include <QMessageBox>
#include <QPushButton>

namespace nubo {

QPushButton* addRemovalAnswers(QMessageBox* box, const QString& removeText) {
    QPushButton* remove = box->addButton(removeText, QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The box owns this button, so the pointer is good only while the box lives.
    return remove;
}

}  // namespace nubo
