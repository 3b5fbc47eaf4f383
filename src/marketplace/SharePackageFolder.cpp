#include "marketplace/SharePackageFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nubo {

namespace {

// Removes what the folder open as `dir` holds, except an entry named `kept`,
// never following a link; false when something could not go.
bool emptied(int dir, const char* kept) {
    const int listed = ::dup(dir);
    DIR* const listing = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!listing) {
        if (listed >= 0) ::close(listed);
        return false;
    }
    bool all = true;
    while (const dirent* entry = ::readdir(listing)) {
        const char* const name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || (kept && std::strcmp(name, kept) == 0))
            continue;
        if (::unlinkat(dir, name, 0) == 0) continue;
        if (errno != EISDIR && errno != EPERM) {
            all = errno == ENOENT && all;
            continue;
        }
        const int inner = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) {
            all = false;
            continue;
        }
        const bool innerEmptied = emptied(inner, nullptr);
        ::close(inner);
        if (!innerEmptied || ::unlinkat(dir, name, AT_REMOVEDIR) != 0) all = false;
    }
    ::closedir(listing);
    return all;
}

// Removes the share folder at `path`, open as `dir`: its lock file goes last,
// so a process killed midway leaves a folder the next start still knows as
// abandoned and finishes.
void removeFolder(const QString& path, int dir) {
    const QByteArray lock = QFile::encodeName(SharePackageFolder::lockFile);
    if (!emptied(dir, lock.constData())) return;   // the lock file stays: a later start tries again
    ::unlinkat(dir, lock.constData(), 0);
    ::rmdir(QFile::encodeName(path).constData());
}

}  // namespace

SharePackageFolder::SharePackageFolder() = default;

SharePackageFolder::~SharePackageFolder() {
    if (m_folder && m_folder->isValid()) {
        // Still holding the lock, so no start takes the folder meanwhile.
        const QString folder = m_folder->path();
        const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir >= 0) {
            removeFolder(folder, dir);
            ::close(dir);
        }
    }
    if (m_lock >= 0) ::close(m_lock);
}

QString SharePackageFolder::path() {
    if (!m_folder || !m_folder->isValid()) {
        if (m_lock >= 0) ::close(m_lock);
        m_lock = -1;
        // Made with mode 0700.
        m_folder = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(folderTemplate));
        if (!m_folder->isValid()) return {};
        m_folder->setAutoRemove(false);   // removed here, its lock file last
        // Held until the folder goes: a start meanwhile passes it by. Where the
        // file system has no locks, the folder stays, as it did before.
        const QByteArray lock = QFile::encodeName(QDir(m_folder->path()).filePath(lockFile));
        m_lock = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_lock >= 0) ::flock(m_lock, LOCK_EX | LOCK_NB);
    }
    return m_folder->path();
}

void SharePackageFolder::offer(const QString& package) {
    if (!m_offered.isEmpty() && m_offered != package) QFile::remove(m_offered);
    m_offered = package;
}

void SharePackageFolder::removeAbandoned(const QString& temporary) {
    static const QRegularExpression ours(QLatin1Char('^') + QRegularExpression::escape(folderTemplate.chopped(6)) +
                                         QStringLiteral("[A-Za-z0-9]{6}$"));
    const QStringList names = QDir(temporary).entryList({folderTemplate.chopped(6) + u'*'},
                                                        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!ours.match(name).hasMatch()) continue;
        const QString folder = QDir(temporary).filePath(name);
        const QByteArray native = QFile::encodeName(folder);
        const int dir = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0) continue;
        const auto closingDir = qScopeGuard([dir] { ::close(dir); });
        struct stat status {};
        if (::fstat(dir, &status) != 0 || status.st_uid != ::getuid()) continue;
        const int lock = ::openat(dir, QFile::encodeName(lockFile).constData(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (lock < 0) continue;
        const auto closingLock = qScopeGuard([lock] { ::close(lock); });
        if (::fstat(lock, &status) != 0 || !S_ISREG(status.st_mode)) continue;
        // The process that made it holds the lock for as long as it runs.
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) continue;
        removeFolder(folder, dir);
    }
}

}  // namespace nubo
