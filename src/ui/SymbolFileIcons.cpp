/*
 * Gives file dialogs their icons from a table filled once, in the constructor. Both `icon`
 * overloads turn their argument into a symbol name and look it up through `symbol`, drawing
 * nothing themselves. A name that `symbolForType` can return must therefore also stand in one of
 * the constructor's two lists, or its rows get a null icon.
 */
#include "ui/SymbolFileIcons.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace nubo {

namespace {

// The sizes a file dialog shows: its list, its places and its detailed view.
constexpr std::initializer_list<int> iconSizes{16, 24, 32, 48};

// Shared by the constructor's lists and the lookups, so that both use the same key.
const QString folderSymbol = QStringLiteral("folder.fill");
const QString fileSymbol = QStringLiteral("doc.fill");
const QString driveSymbol = QStringLiteral("internaldrive");
const QString homeSymbol = QStringLiteral("house");

// The symbol of a file's type, the most particular first.
QString symbolForType(const QMimeType& type) {
    const QString name = type.name();
    // Before the zip and plain text tests: CSV descends from plain text, and zipped office
    // spreadsheets from zip.
    if (type.inherits(QStringLiteral("text/csv")) || type.inherits(QStringLiteral("text/tab-separated-values")) ||
        name.contains(QStringLiteral("spreadsheet")))
        return QStringLiteral("tablecells");
    // SVG is also XML, so pictures are told apart before code.
    if (name.startsWith(QStringLiteral("image/"))) return QStringLiteral("photo");
    if (name.startsWith(QStringLiteral("audio/"))) return QStringLiteral("music.note");
    if (name.startsWith(QStringLiteral("video/"))) return QStringLiteral("film");
    if (name == QStringLiteral("application/pdf")) return QStringLiteral("doc.richtext");
    if (type.inherits(QStringLiteral("application/zip")) || type.inherits(QStringLiteral("application/x-tar")) ||
        type.inherits(QStringLiteral("application/gzip")) || type.inherits(QStringLiteral("application/x-7z-compressed")) ||
        type.inherits(QStringLiteral("application/vnd.rar")) || type.inherits(QStringLiteral("application/x-xz")))
        return QStringLiteral("doc.zipper");
    // Markup and scripts also inherit plain text and would end there if asked later.
    if (type.inherits(QStringLiteral("text/html")) || type.inherits(QStringLiteral("application/json")) ||
        type.inherits(QStringLiteral("application/x-shellscript")) || type.inherits(QStringLiteral("application/xml")))
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    if (type.inherits(QStringLiteral("text/plain"))) return QStringLiteral("doc.plaintext");
    // Unknown suffixes arrive here as application/octet-stream.
    return fileSymbol;
}

}  // namespace

SymbolFileIcons::SymbolFileIcons(const Theme& theme) : m_home(QDir::homePath()) {
    const QColor folders = theme.color(Theme::Role::Accent);
    const QColor files = theme.color(Theme::Role::SecondaryText);
    for (const QString& name : {folderSymbol, driveSymbol, homeSymbol, QStringLiteral("desktopcomputer"),
                                QStringLiteral("macwindow.on.rectangle"), QStringLiteral("network"),
                                QStringLiteral("trash")})
        m_icons.insert(name, symbolIcon(name, folders, iconSizes));
    // Places and folders take the accent colour above; file types take the quieter text colour.
    for (const QString& name :
         {fileSymbol, QStringLiteral("tablecells"), QStringLiteral("photo"), QStringLiteral("music.note"),
          QStringLiteral("film"), QStringLiteral("doc.richtext"), QStringLiteral("doc.zipper"),
          QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("doc.plaintext")})
        m_icons.insert(name, symbolIcon(name, files, iconSizes));
}

// `value` leaves the hash unchanged and gives a null icon for a missing name.
QIcon SymbolFileIcons::symbol(const QString& name) const { return m_icons.value(name); }

QIcon SymbolFileIcons::icon(IconType type) const {
    switch (type) {
    case Computer: return symbol(QStringLiteral("desktopcomputer"));
    case Desktop: return symbol(QStringLiteral("macwindow.on.rectangle"));
    case Trashcan: return symbol(QStringLiteral("trash"));
    case Network: return symbol(QStringLiteral("network"));
    case Drive: return symbol(driveSymbol);
    case Folder: return symbol(folderSymbol);
    case File: return symbol(fileSymbol);
    }
    // Reached only by a value outside the cases above.
    return symbol(fileSymbol);
}

QIcon SymbolFileIcons::icon(const QFileInfo& info) const {
    // Asked first, since a root is a directory too.
    if (info.isRoot()) return symbol(driveSymbol);
    if (info.isDir()) return symbol(info.absoluteFilePath() == m_home ? homeSymbol : folderSymbol);
    // The database is safe to ask from the file list's worker thread.
    static const QMimeDatabase types;
    // For example, report.csv gives text/csv, then "tablecells".
    return symbol(symbolForType(types.mimeTypeForFile(info, QMimeDatabase::MatchExtension)));
}

}  // namespace nubo
