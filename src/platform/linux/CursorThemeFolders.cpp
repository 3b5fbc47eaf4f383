#include "platform/linux/CursorThemeFolders.h"

#include "core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace nubo {

namespace {

// The library's own search path, where XCURSOR_PATH is not set.
constexpr char libraryPath[] = "~/.icons:/usr/share/icons:/usr/share/pixmaps";
// More themes (in a folder, or reached from its themes through what they
// inherit), or cursors in one, than any desktop has: a folder past them is
// not looked through further, nor read.
constexpr int themesLooked = 2000;
constexpr int cursorsLooked = 2000;
constexpr qint64 largestIndex = qint64(1) << 20;
constexpr qint64 largestCursor = qint64(64) << 20;
// The library reads an index a line at a time into a buffer of this size: a
// longer line comes in pieces, each read as a line of its own.
constexpr qsizetype indexLineBuffer = 8192;

// Absent, or a regular file of at most `limit` bytes (a link counts as what it names).
bool readableOrAbsent(const QString& path, qint64 limit) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return true;   // the library skips it too
    return S_ISREG(status.st_mode) && status.st_size <= limit;
}

// The files of the theme at `root` the library opens: its index and its cursors.
bool ownFilesReadable(const QString& root) {
    if (!readableOrAbsent(root + QStringLiteral("/index.theme"), largestIndex)) return false;
    const QDir cursors(root + QStringLiteral("/cursors"));
    if (!cursors.exists()) return true;
    const QStringList names = cursors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    if (names.size() > cursorsLooked) return false;
    return std::all_of(names.cbegin(), names.cend(),
                       [&](const QString& name) { return readableOrAbsent(cursors.filePath(name), largestCursor); });
}

// The themes an index inherits, as the library reads them: the first line
// that starts "Inherits" followed by "=" (spaces around it allowed), its
// names separated by commas, semicolons, spaces, tabs, and the colons that
// separate names in the list it makes of them. Nothing when a name cannot be
// told as the bytes the library will open.
std::optional<QStringList> inheritedNames(const QByteArray& index) {
    for (qsizetype at = 0; at < index.size();) {
        qsizetype end = index.indexOf('\n', at);
        end = std::min(end < 0 ? index.size() : end + 1, at + indexLineBuffer - 1);
        QByteArray line = index.mid(at, end - at);
        at = end;
        if (const qsizetype nul = line.indexOf('\0'); nul >= 0) line.truncate(nul);   // where C's string ends
        if (!line.startsWith("Inherits")) continue;
        qsizetype i = 8;
        while (i < line.size() && line[i] == ' ') ++i;
        if (i == line.size() || line[i] != '=') continue;
        QStringList names;
        QSet<QByteArray> named;
        QByteArray name;
        for (++i; i <= line.size(); ++i) {
            const char c = i < line.size() ? line[i] : ' ';
            if (c != ' ' && c != '\t' && c != '\n' && c != ',' && c != ';' && c != ':') {
                name += c;
                continue;
            }
            if (name.isEmpty() || named.contains(name)) {
                name.clear();
                continue;
            }
            const QString decoded = QFile::decodeName(name);
            if (QFile::encodeName(decoded) != name) return std::nullopt;
            named.insert(name);
            names << decoded;
            name.clear();
        }
        return names;
    }
    return QStringList();
}

// Where the library looks for the theme `name` in the search folder
// `folder`: the name is put after the folder as it is, so one holding "/"
// or ".." reaches outside it. Leading slashes are dropped, as the library does.
QString themeFolder(const QString& folder, QString name) {
    while (name.startsWith(u'/')) name.remove(0, 1);
    return folder + u'/' + name;
}

// Looks at every folder of a search path, and at each theme reached from
// them once, however many folders reach it.
class CursorThemeCheck {
public:
    explicit CursorThemeCheck(QStringList folders) : m_folders(std::move(folders)) {}

    // True when the library, reading any theme of `folder` and every theme
    // those inherit, wherever they lie, reads only regular files of a bounded size.
    bool readable(const QString& folder) {
        const QStringList themes = QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        if (themes.size() > themesLooked) return false;
        QSet<QString> seen;
        QSet<QString> followed;
        QStringList waiting;
        const auto reach = [&](const QString& root) {
            if (seen.contains(root)) return true;
            seen.insert(root);
            waiting << root;
            return seen.size() <= themesLooked;
        };
        for (const QString& theme : themes)
            if (!reach(folder + u'/' + theme)) return false;
        while (!waiting.isEmpty()) {
            const QString root = waiting.takeLast();
            // A theme reached by another name, or not there: nothing more to read.
            const QString real = QFileInfo(root).canonicalFilePath();
            if (real.isEmpty() || followed.contains(real)) continue;
            followed.insert(real);
            const Theme& theme = look(root, real);
            if (!theme.readable) return false;
            for (const QString& name : theme.inherits)
                for (const QString& each : m_folders)
                    if (!reach(themeFolder(each, name))) return false;
        }
        return true;
    }

private:
    struct Theme {
        bool readable = false;
        QStringList inherits;
    };

    const Theme& look(const QString& root, const QString& real) {
        if (const auto it = m_looked.constFind(real); it != m_looked.constEnd()) return *it;
        Theme theme;
        // The index is read only once it is known to be a regular file of a bounded size.
        if (ownFilesReadable(root)) {
            const auto names = inheritedNames(readRegularFile(root + QStringLiteral("/index.theme"), largestIndex));
            theme.readable = names.has_value();
            theme.inherits = names.value_or(QStringList());
        }
        return *m_looked.insert(real, std::move(theme));
    }

    QStringList m_folders;
    QHash<QString, Theme> m_looked;   // by the theme's real path
};

}  // namespace

QString readableCursorPath(const QString& path, const QString& home) {
    const QStringList entries = path.split(u':', Qt::SkipEmptyParts);
    QStringList folders;
    for (const QString& entry : entries) folders << (entry.startsWith(u'~') ? home + entry.mid(1) : entry);
    CursorThemeCheck check(folders);
    QStringList kept;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (check.readable(folders[i])) kept << entries[i];
    return kept.join(u':');
}

void keepCursorThemesReadable() {
    const QString path = qEnvironmentVariableIsSet("XCURSOR_PATH") ? qEnvironmentVariable("XCURSOR_PATH")
                                                                   : QString::fromLatin1(libraryPath);
    const QString readable = readableCursorPath(path, QDir::homePath());
    if (readable == path) return;
    qWarning("Cursor themes in some icon folders cannot be read safely; the pointer's shapes come from %s",
             qPrintable(readable.isEmpty() ? QStringLiteral("the X server") : readable));
    // An empty path would send the library to its own default, folders left out included.
    qputenv("XCURSOR_PATH", (readable.isEmpty() ? QStringLiteral("/nonexistent") : readable).toLocal8Bit());
}

}  // namespace nubo
