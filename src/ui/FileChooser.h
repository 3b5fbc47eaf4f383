#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFileDialog;

namespace nubo {

// Asks the user for a file to open or a place to save. Features take this
// interface so tests answer without a modal dialog.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Each returns an empty path when the user cancels.
    virtual QString openFile(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& suggestedPath, const QString& filter) = 0;
    // Several existing files, no folders; empty when the user cancels. A
    // chooser without it offers one file.
    virtual QStringList openFiles(const QString& title, const QString& folder, const QString& filter) {
        const QString path = openFile(title, folder, filter);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
};

// The desktop's file dialogs, over a parent window that may go away. Every
// file dialog of the program is run through it: once it closes, the window
// takes keys again and the keyboard is back on the control that opened it.
class DialogFileChooser : public FileChooser {
public:
    // Runs `dialog` modally and answers its result; a dialog of a caller's own
    // making (its own labels) goes through here too. `parent`'s window takes the
    // keys again when no control had them.
    static int run(QFileDialog& dialog, QWidget* parent);

    explicit DialogFileChooser(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& suggestedPath, const QString& filter) override;
    QStringList openFiles(const QString& title, const QString& folder, const QString& filter) override;

private:
    QPointer<QWidget> m_parent;
};

}  // namespace nubo
