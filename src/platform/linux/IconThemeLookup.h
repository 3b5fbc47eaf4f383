#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace nubo {

// Finds the file that draws an icon named by theme (a launcher's "Icon=firefox"),
// as the desktop's icon themes lay them out: the current theme, the themes it
// inherits, hicolor, then the unthemed folders. It only names the file: the
// file is someone else's (~/.local/share/icons is anyone's to write), so the
// caller reads it through the picture reader, at the size drawn, like any other.
// Its folders are anyone's too, so it reads only regular files of a bounded
// size, and lists a bounded number of folders and files. It reads and lists
// on the calling thread: the window asks through findSystemIconFiles.
class IconThemeLookup {
public:
    struct Places {
        QString theme;               // the current theme; empty: hicolor alone
        QStringList iconFolders;     // where themes live, searched in this order
        QStringList pixmapFolders;   // unthemed icons, tried after every theme
        QStringList suffixes;        // the kinds of file taken, preferred first
        bool operator==(const Places&) const = default;
    };

    // What one theme may make the lookup read. The desktops' own themes stay
    // far below; beyond them a theme is cut off with what was found so far.
    struct Limits {
        int folders = 1000;        // taken from an index.theme, in its order
        int files = 100'000;       // entries listed in one theme's folders, or one unthemed folder
        qint64 indexBytes = 1 << 20;
    };

    // One folder of a theme and the sizes it draws, in device pixels (Size x Scale).
    struct Folder {
        QString path;   // inside the theme: "48x48/apps"
        int smallest = 0;
        int largest = 0;
        int nominal = 0;

        bool draws(int size) const { return smallest <= size && size <= largest; }
        int distance(int size) const { return size < smallest ? smallest - size : size > largest ? size - largest : 0; }
    };

    // What an index.theme says: the themes it inherits and its folders, none
    // of which reaches out of the theme ("..").
    struct Index {
        QStringList parents;
        QList<Folder> folders;
    };
    static Index parseIndex(const QByteArray& text, int maxFolders);

    // Asked now and then while folders are listed; true ends the lookup with
    // what was found so far. Called on the lookup's thread.
    using Stopped = std::function<bool()>;

    explicit IconThemeLookup(Places places);
    IconThemeLookup(Places places, Limits limits, Stopped stopped = {});
    ~IconThemeLookup();

    const Places& places() const { return m_places; }

    // The file that draws `name` nearest to `size` pixels, or empty when no
    // folder has one. A name that is a path, or reaches out of its folder
    // ("a/b", ".."), finds nothing.
    QString iconFile(const QString& name, int size);

private:
    struct Theme;

    const Theme* theme(const QString& name);
    QString inTheme(const QString& themeName, const QString& name, int size, QSet<QString>& visited);
    QString inFolder(const QString& folder, const QString& name);
    const QSet<QString>& listing(const QString& folder);
    // Hands the files of `folder` to `take`, counting every entry listed off `budget`.
    void listFiles(const QString& folder, int& budget, const std::function<void(const QString&)>& take);
    bool stopped() const { return m_stopped && m_stopped(); }

    Places m_places;
    Limits m_limits;
    Stopped m_stopped;
    QHash<QString, std::shared_ptr<const Theme>> m_themes;   // null: no such theme
    QHash<QString, QSet<QString>> m_listings;
};

}  // namespace nubo
