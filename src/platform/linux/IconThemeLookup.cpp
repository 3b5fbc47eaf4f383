#include "platform/linux/IconThemeLookup.h"

#include "core/RegularFile.h"

#include <QDirIterator>
#include <QFileInfo>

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
Groups readGroups(const QByteArray& text) {
    Groups groups;
    QString group;
    for (const QByteArray& raw : text.split('\n')) {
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

// Held to sizes a picture may have, so that Size x Scale and Size ± Threshold stay numbers.
int number(const QHash<QString, QString>& keys, const QString& key, int otherwise) {
    constexpr int largest = 1 << 12;
    bool ok = false;
    const int value = keys.value(key).toInt(&ok);
    return ok ? std::clamp(value, -largest, largest) : otherwise;
}

}  // namespace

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

IconThemeLookup::IconThemeLookup(Places places) : IconThemeLookup(std::move(places), Limits{}) {}

IconThemeLookup::IconThemeLookup(Places places, Limits limits, Stopped stopped)
    : m_places(std::move(places)), m_limits(limits), m_stopped(std::move(stopped)) {}

IconThemeLookup::~IconThemeLookup() = default;

IconThemeLookup::Index IconThemeLookup::parseIndex(const QByteArray& text, int maxFolders) {
    const Groups groups = readGroups(text);
    const auto head = groups.value(QStringLiteral("Icon Theme"));
    Index index;
    for (const QString& parent : listValue(head.value(QStringLiteral("Inherits"))))
        if (plainName(parent)) index.parents << parent;
    QStringList paths = listValue(head.value(QStringLiteral("Directories")));
    paths << listValue(head.value(QStringLiteral("ScaledDirectories")));
    // Every folder costs a listing in every icon folder.
    paths = paths.mid(0, std::max(0, maxFolders));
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
        index.folders << folder;
    }
    return index;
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
        if (!QFileInfo::exists(index)) continue;
        Index read = parseIndex(readRegularFile(index, m_limits.indexBytes), m_limits.folders);
        found = std::make_shared<Theme>();
        found->folders = std::move(read.folders);
        found->parents = std::move(read.parents);
        break;
    }
    if (found) {
        int budget = m_limits.files;
        for (int f = 0; f < found->folders.size() && budget > 0; ++f)
            for (int b = 0; b < m_places.iconFolders.size() && budget > 0; ++b) {
                const QString folder = m_places.iconFolders[b] + u'/' + name + u'/' + found->folders[f].path;
                listFiles(folder, budget, [&](const QString& file) {
                    const qsizetype dot = file.lastIndexOf(u'.');
                    const int suffix = dot > 0 ? int(m_places.suffixes.indexOf(file.mid(dot + 1))) : -1;
                    if (suffix >= 0) found->files[file.left(dot)] << Theme::File{f, b, suffix, folder + u'/' + file};
                });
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
    QSet<QString> names;
    int budget = m_limits.files;
    listFiles(folder, budget, [&](const QString& file) { names.insert(file); });
    return *m_listings.insert(folder, std::move(names));
}

void IconThemeLookup::listFiles(const QString& folder, int& budget, const std::function<void(const QString&)>& take) {
    // Every entry counts, taken or not: the cost is in the listing.
    QDirIterator entries(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (budget > 0 && entries.hasNext()) {
        entries.next();
        --budget;
        if (stopped()) {
            budget = 0;
            return;
        }
        // Files only (links to files too): a device, a pipe or a folder named like an icon is none.
        const QFileInfo info = entries.fileInfo();
        if (info.isFile() && !info.fileName().startsWith(u'.')) take(info.fileName());
    }
}

}  // namespace nubo
