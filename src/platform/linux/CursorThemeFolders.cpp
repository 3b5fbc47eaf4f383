#include "platform/linux/CursorThemeFolders.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

namespace nubo {

namespace {

// The library's own search path, where XCURSOR_PATH is not set.
constexpr char libraryPath[] = "~/.icons:/usr/share/icons:/usr/share/pixmaps";
// More themes, or cursors in one, than any desktop has: a folder past them
// is not looked through further, nor read.
constexpr int themesLooked = 2000;
constexpr int cursorsLooked = 2000;
constexpr qint64 largestIndex = qint64(1) << 20;
constexpr qint64 largestCursor = qint64(64) << 20;

// Absent, or a regular file of at most `limit` bytes (a link counts as what it names).
bool readableOrAbsent(const QString& path, qint64 limit) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return true;   // the library skips it too
    return S_ISREG(status.st_mode) && status.st_size <= limit;
}

bool themesReadable(const QString& folder) {
    const QStringList themes = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (themes.size() > themesLooked) return false;
    for (const QString& theme : themes) {
        const QString root = folder + u'/' + theme;
        if (!readableOrAbsent(root + QStringLiteral("/index.theme"), largestIndex)) return false;
        const QDir cursors(root + QStringLiteral("/cursors"));
        if (!cursors.exists()) continue;
        const QStringList names = cursors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        if (names.size() > cursorsLooked) return false;
        for (const QString& name : names)
            if (!readableOrAbsent(cursors.filePath(name), largestCursor)) return false;
    }
    return true;
}

}  // namespace

QString readableCursorPath(const QString& path, const QString& home) {
    QStringList kept;
    for (const QString& entry : path.split(u':', Qt::SkipEmptyParts)) {
        const QString folder = entry.startsWith(u'~') ? home + entry.mid(1) : entry;
        if (themesReadable(folder)) kept << entry;
    }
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
