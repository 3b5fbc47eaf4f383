#pragma once

#include <QAbstractFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QString>

namespace nubo {

class Theme;

// The icons of the file dialogs' rows, places and drives, drawn from the
// bundled symbols. Without it Qt looks every file's type up in the desktop's
// icon theme (or asks the platform theme, which may ask GTK) and decodes
// whatever picture a program installed there under that name.
// Every icon is drawn when it is made, on the window's thread: the dialog's
// file list asks for them from its own worker thread, which then only reads.
class SymbolFileIcons final : public QAbstractFileIconProvider {
public:
    explicit SymbolFileIcons(const Theme& theme);

    QIcon icon(IconType type) const override;
    // By the name's suffix alone: a file's contents are never read for its icon.
    QIcon icon(const QFileInfo& info) const override;

private:
    QIcon symbol(const QString& name) const;

    QString m_home;
    QHash<QString, QIcon> m_icons;   // by symbol name
};

}  // namespace nubo
