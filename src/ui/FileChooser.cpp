#include "ui/FileChooser.h"

#include "ui/FocusInSight.h"
#include "ui/XFocusAgreement.h"

#include <QApplication>
#include <QFileDialog>

namespace nubo {

namespace {

QStringList chosen(QFileDialog& dialog, QWidget* parent) {
    return DialogFileChooser::run(dialog, parent) == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

}  // namespace

int DialogFileChooser::run(QFileDialog& dialog, QWidget* parent) {
    // The control the user opened the dialog from, read before the dialog takes the keyboard.
    QPointer<QWidget> opener = QApplication::focusWidget();
    QPointer<QWidget> window = opener ? opener->window() : parent ? parent->window() : nullptr;
    const int answer = dialog.exec();
    dialog.hide();
    // The user was in the dialog: the window it was over takes the keys again,
    // which the window manager need not see to by itself. X's focus may be
    // back on it already, told to Qt while the dialog still blocked it.
    if (window && window->isVisible() && !window->isActiveWindow() && !retellXFocus(window)) window->activateWindow();
    if (opener) giveKeyboardBackAfterDialog(opener);
    return answer;
}

QString DialogFileChooser::openFile(const QString& title, const QString& folder, const QString& filter) {
    QFileDialog dialog(m_parent, title, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosen(dialog, m_parent).value(0);
}

QString DialogFileChooser::saveFile(const QString& title, const QString& suggestedPath, const QString& filter) {
    QFileDialog dialog(m_parent, title, suggestedPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return chosen(dialog, m_parent).value(0);
}

QStringList DialogFileChooser::openFiles(const QString& title, const QString& folder, const QString& filter) {
    QFileDialog dialog(m_parent, title, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return chosen(dialog, m_parent);
}

}  // namespace nubo
