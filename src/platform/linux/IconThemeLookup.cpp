#include "platform/linux/IconThemeLookup.h"

#include "media/PictureReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>

#include <algorithm>
#include <tuple>

namespace nubo {

namespace {

const QString hicolor = QStringLiteral("hicolor");

// A name is one file name without its suffix: a launcher's entry is anyone's
// to write, and "../../secret" must not walk out of the icon folders.
bool plainName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QLatin1String("..")) &&
           !name.contains(QChar(0));
}

using Groups = QHash<QString, QHash<QString, QString>>;

// The groups and keys of an index.theme; translated keys ("Name[de]") and
// comments are of no use here.
Groups readIndex(const QString& path) {
    Groups groups;
    QFile file(path);
    // An index is a few kilobytes; one claiming more is not read.
    if (file.size() > (1 << 20) || !file.open(QIODevice::ReadOnly)) return groups;
    QString group;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) continue;
        const QString key = line.left(equals).trimmed();
        if (!key.contains(u'[')) groups[group].insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

QStringList listValue(const QString& value) {
    QStringList items;
    for (const QString& item : value.split(u',', Qt::SkipEmptyParts))
        if (const QString trimmed = item.trimmed(); !trimmed.isEmpty()) items << trimmed;
    return items;
}

int number(const QHash<QString, QString>& keys, const QString& key, int otherwise) {
    bool ok = false;
    const int value = keys.value(key).toInt(&ok);
    return ok ? value : otherwise;
}

}  // namespace

// One folder of a theme and the sizes it draws, in device pixels (Size x Scale).
struct IconThemeLookup::Folder {
    QString path;   // inside the theme: "48x48/apps"
    int smallest = 0;
    int largest = 0;
    int nominal = 0;

    bool draws(int size) const { return smallest <= size && size <= largest; }
    int distance(int size) const { return size < smallest ? smallest - size : size > largest ? size - largest : 0; }
};

struct IconThemeLookup::Theme {
    struct File {
        int folder;   // in the theme's order, then the icon folders', then the suffixes'
        int base;
        int suffix;
        QString path;
        auto rank() const { return std::tuple(folder, base, suffix); }
    };
    QList<Folder> folders;
    QStringList parents;
    QHash<QString, QList<File>> files;   // by icon name: every folder is listed once, as the theme is first asked
};

IconThemeLookup::IconThemeLookup(Places places) : m_places(std::move(places)) {}

IconThemeLookup::~IconThemeLookup() = default;

IconThemeLookup::Places IconThemeLookup::systemPlaces() {
    Places places;
    places.theme = QIcon::themeName();
    const QString home = QDir::homePath();
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) dataHome = home + QStringLiteral("/.local/share");
    QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    if (dataDirs.isEmpty()) dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    places.iconFolders << dataHome + QStringLiteral("/icons");
    for (const QString& dir : dataDirs) places.iconFolders << dir + QStringLiteral("/icons");
    places.iconFolders << home + QStringLiteral("/.icons");
    places.pixmapFolders = places.iconFolders;
    places.pixmapFolders << QStringLiteral("/usr/share/pixmaps");
    // The plugins a program has do not change while it runs.
    static const QStringList known = [] {
        const QList<QByteArray> read = pictureSuffixes();
        QStringList kinds;
        for (const char* kind : {"png", "svg", "xpm"})
            if (read.contains(kind)) kinds << QString::fromLatin1(kind);
        return kinds;
    }();
    places.suffixes = known;
    return places;
}

QString IconThemeLookup::systemIconFile(const QString& name, int size) {
    // Kept: listing a theme's folders is the cost of a lookup, and a page asks
    // for dozens of icons at once. A name found nowhere lists them again, at
    // most this often, so an application installed meanwhile shows its icon.
    constexpr qint64 relistAfterMs = 10'000;
    static std::unique_ptr<IconThemeLookup> lookup;
    static QElapsedTimer listed;
    Places places = systemPlaces();
    if (!lookup || !(lookup->m_places == places)) {
        lookup = std::make_unique<IconThemeLookup>(std::move(places));
        listed.start();
    }
    QString found = lookup->iconFile(name, size);
    if (found.isEmpty() && listed.elapsed() > relistAfterMs) {
        lookup = std::make_unique<IconThemeLookup>(lookup->m_places);
        listed.start();
        found = lookup->iconFile(name, size);
    }
    return found;
}

QString IconThemeLookup::iconFile(const QString& asked, int size) {
    QString name = asked;
    // Older launchers name the file ("foo.png") where a theme name belongs.
    for (const QString& suffix : std::as_const(m_places.suffixes))
        if (name.endsWith(u'.' + suffix)) name.chop(suffix.size() + 1);
    if (!plainName(name) || size <= 0) return {};
    QSet<QString> visited;
    if (!m_places.theme.isEmpty())
        if (QString found = inTheme(m_places.theme, name, size, visited); !found.isEmpty()) return found;
    if (QString found = inTheme(hicolor, name, size, visited); !found.isEmpty()) return found;
    for (const QString& folder : std::as_const(m_places.pixmapFolders))
        if (QString found = inFolder(folder, name); !found.isEmpty()) return found;
    return {};
}

const IconThemeLookup::Theme* IconThemeLookup::theme(const QString& name) {
    if (const auto known = m_themes.constFind(name); known != m_themes.constEnd()) return known->get();
    if (!plainName(name)) return nullptr;
    std::shared_ptr<Theme> found;
    for (const QString& base : std::as_const(m_places.iconFolders)) {
        // The first index found describes the theme in every folder.
        const QString index = base + u'/' + name + QStringLiteral("/index.theme");
        if (!QFile::exists(index)) continue;
        const Groups groups = readIndex(index);
        const auto head = groups.value(QStringLiteral("Icon Theme"));
        found = std::make_shared<Theme>();
        for (const QString& parent : listValue(head.value(QStringLiteral("Inherits"))))
            if (plainName(parent)) found->parents << parent;
        QStringList paths = listValue(head.value(QStringLiteral("Directories")));
        paths << listValue(head.value(QStringLiteral("ScaledDirectories")));
        for (const QString& path : std::as_const(paths)) {
            if (path.contains(QLatin1String(".."))) continue;
            const auto keys = groups.value(path);
            const int nominal = number(keys, QStringLiteral("Size"), 0);
            const int scale = std::max(1, number(keys, QStringLiteral("Scale"), 1));
            if (nominal <= 0) continue;
            Folder folder{path, nominal, nominal, nominal};
            const QString type = keys.value(QStringLiteral("Type"), QStringLiteral("Threshold"));
            if (type == QLatin1String("Scalable")) {
                folder.smallest = number(keys, QStringLiteral("MinSize"), nominal);
                folder.largest = number(keys, QStringLiteral("MaxSize"), nominal);
            } else if (type != QLatin1String("Fixed")) {
                const int threshold = number(keys, QStringLiteral("Threshold"), 2);
                folder.smallest = nominal - threshold;
                folder.largest = nominal + threshold;
            }
            folder.smallest *= scale;
            folder.largest *= scale;
            folder.nominal *= scale;
            found->folders << folder;
        }
        break;
    }
    if (found) {
        for (int f = 0; f < found->folders.size(); ++f)
            for (int b = 0; b < m_places.iconFolders.size(); ++b) {
                const QString folder = m_places.iconFolders[b] + u'/' + name + u'/' + found->folders[f].path;
                // Files only (links to files too): a device or a folder named like an icon is none.
                for (const QString& file : QDir(folder).entryList(QDir::Files)) {
                    const qsizetype dot = file.lastIndexOf(u'.');
                    const int suffix = dot > 0 ? int(m_places.suffixes.indexOf(file.mid(dot + 1))) : -1;
                    if (suffix >= 0) found->files[file.left(dot)] << Theme::File{f, b, suffix, folder + u'/' + file};
                }
            }
    }
    m_themes.insert(name, found);
    return found.get();
}

QString IconThemeLookup::inTheme(const QString& themeName, const QString& name, int size, QSet<QString>& visited) {
    if (visited.contains(themeName)) return {};
    visited.insert(themeName);
    const Theme* theme = this->theme(themeName);
    if (!theme) return {};
    // A folder that draws the size asked wins; otherwise the nearest size, the
    // larger of two as near, since a picture is scaled down well and up badly.
    const Theme::File* best = nullptr;
    const auto better = [&](const Theme::File& file) {
        const Folder& folder = theme->folders[file.folder];
        const Folder& other = theme->folders[best->folder];
        if (folder.draws(size) != other.draws(size)) return folder.draws(size);
        if (folder.distance(size) != other.distance(size)) return folder.distance(size) < other.distance(size);
        if (!folder.draws(size) && folder.nominal != other.nominal) return folder.nominal > other.nominal;
        return file.rank() < best->rank();
    };
    if (const auto files = theme->files.constFind(name); files != theme->files.constEnd())
        for (const Theme::File& file : *files)
            if (!best || better(file)) best = &file;
    if (best) return best->path;
    for (const QString& parent : theme->parents)
        if (QString found = inTheme(parent, name, size, visited); !found.isEmpty()) return found;
    return {};
}

QString IconThemeLookup::inFolder(const QString& folder, const QString& name) {
    const QSet<QString>& files = listing(folder);
    for (const QString& suffix : std::as_const(m_places.suffixes))
        if (const QString file = name + u'.' + suffix; files.contains(file)) return folder + u'/' + file;
    return {};
}

const QSet<QString>& IconThemeLookup::listing(const QString& folder) {
    if (const auto known = m_listings.constFind(folder); known != m_listings.constEnd()) return *known;
    // Files only (links to files too): a device or a folder named like an icon is none.
    const QStringList names = QDir(folder).entryList(QDir::Files);
    return *m_listings.insert(folder, QSet<QString>(names.begin(), names.end()));
}

}  // namespace nubo
