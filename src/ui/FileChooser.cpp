#include "ui/FileChooser.h"

#include "ui/FocusInSight.h"
#include "ui/SymbolFileIcons.h"
#include "ui/Theme.h"
#include "ui/XFocusAgreement.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include <memory>

namespace nubo {

namespace {

// The file icons of one appearance, kept as long as the application: a
// dialog's file list reads them from its worker thread until the dialog is
// gone, which is after run() has returned.
SymbolFileIcons& fileIcons(const Theme& theme) {
    struct Kept : QObject {
        using QObject::QObject;
        std::unique_ptr<SymbolFileIcons> light, dark;
    };
    static QPointer<Kept> kept;
    if (!kept) kept = new Kept(qApp);
    std::unique_ptr<SymbolFileIcons>& icons = theme.isDark() ? kept->dark : kept->light;
    if (!icons) icons = std::make_unique<SymbolFileIcons>(theme);
    return *icons;
}

QStringList chosen(QFileDialog& dialog, QWidget* parent) {
    return DialogFileChooser::run(dialog, parent) == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

}  // namespace

int DialogFileChooser::run(QFileDialog& dialog, QWidget* parent) {
    // The control the user opened the dialog from, read before the dialog takes the keyboard.
    QPointer<QWidget> opener = QApplication::focusWidget();
    QPointer<QWidget> window = opener ? opener->window() : parent ? parent->window() : nullptr;
    dialog.setIconProvider(&fileIcons(Theme::of(&dialog)));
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
