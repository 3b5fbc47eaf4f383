#include "ui/FileChooser.h"

#include <QFileDialog>

namespace nubo {

QString DialogFileChooser::openFile(const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(m_parent, title, folder, filter);
}

QString DialogFileChooser::saveFile(const QString& title, const QString& suggestedPath, const QString& filter) {
    return QFileDialog::getSaveFileName(m_parent, title, suggestedPath, filter);
}

QStringList DialogFileChooser::openFiles(const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileNames(m_parent, title, folder, filter);
}

}  // namespace nubo
