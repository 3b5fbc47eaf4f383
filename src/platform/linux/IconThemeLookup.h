#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace nubo {

// Finds the file that draws an icon named by theme (a launcher's "Icon=firefox"),
// as the desktop's icon themes lay them out: the current theme, the themes it
// inherits, hicolor, then the unthemed folders. It only names the file: the
// file is someone else's (~/.local/share/icons is anyone's to write), so the
// caller reads it through the picture reader, at the size drawn, like any other.
class IconThemeLookup {
public:
    struct Places {
        QString theme;               // the current theme; empty: hicolor alone
        QStringList iconFolders;     // where themes live, searched in this order
        QStringList pixmapFolders;   // unthemed icons, tried after every theme
        QStringList suffixes;        // the kinds of file taken, preferred first
        bool operator==(const Places&) const = default;
    };

    // The desktop's: QIcon::themeName(); $XDG_DATA_HOME/icons,
    // $XDG_DATA_DIRS/*/icons and ~/.icons; those and /usr/share/pixmaps for
    // unthemed icons; png, svg and xpm where the picture reader knows them.
    static Places systemPlaces();
    // The file that draws `name` at `size` device pixels on this desktop, or
    // empty. The folders are listed once and kept, until the theme or the
    // folders change or, now and then, a name is found nowhere. Window's
    // thread only.
    static QString systemIconFile(const QString& name, int size);

    explicit IconThemeLookup(Places places);
    ~IconThemeLookup();

    // The file that draws `name` nearest to `size` pixels, or empty when no
    // folder has one. A name that is a path, or reaches out of its folder
    // ("a/b", ".."), finds nothing.
    QString iconFile(const QString& name, int size);

private:
    struct Folder;
    struct Theme;

    const Theme* theme(const QString& name);
    QString inTheme(const QString& themeName, const QString& name, int size, QSet<QString>& visited);
    QString inFolder(const QString& folder, const QString& name);
    const QSet<QString>& listing(const QString& folder);

    Places m_places;
    QHash<QString, std::shared_ptr<const Theme>> m_themes;   // null: no such theme
    QHash<QString, QSet<QString>> m_listings;
};

}  // namespace nubo
