#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

AtomicFile::Contents AtomicFile::read(const QString& path) {
    QFile file(path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) return {State::Unreadable, {}};
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) return {State::Unreadable, {}};
    return {State::Read, std::move(data)};
}

AtomicFile::Contents AtomicFile::map(const QString& path) {
    auto file = std::make_shared<QFile>(path);
    const qint64 size = file->open(QIODevice::ReadOnly) ? file->size() : 0;
    // Our own writes replace the file by a rename, so the mapped one never changes underneath.
    if (const uchar* memory = size > 0 ? file->map(0, size) : nullptr)
        return {State::Read, QByteArray::fromRawData(reinterpret_cast<const char*>(memory), qsizetype(size)),
                std::move(file)};
    // Missing, empty, unreadable, or on a file system that cannot map.
    return read(path);
}

bool AtomicFile::write(const QString& path, const QByteArray& data, QString* failure) {
    QSaveFile file(path);
    // The reason is taken before cancelWriting(), which replaces it with its own.
    const auto failed = [&](const QString& reason) {
        if (failure) *failure = reason.isEmpty() ? QStringLiteral("The file could not be written.") : reason;
        if (file.isOpen()) file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failed(file.errorString());
    // The stores hold the user's private data: owner only, also when an older file was readable by others.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return failed(file.errorString());
    // Written straight to the descriptor and synced before commit(): through
    // QSaveFile's buffer a full disk surfaced only inside commit(), which does not
    // report a failed flush, and a short write came back as "Unknown error".
    const int fd = file.handle();
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t written = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return failed(qt_error_string(written < 0 ? errno : ENOSPC));
        done += written;
    }
    if (::fsync(fd) != 0) return failed(qt_error_string(errno));
    if (file.size() != data.size())
        return failed(QStringLiteral("Only %1 of %2 bytes could be written.").arg(file.size()).arg(data.size()));
    if (!file.commit()) return failed(file.errorString());
    return true;
}

bool AtomicFile::makeFolder(const QString& path, QString* failure) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir()) return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !makeFolder(parent, failure)) return false;
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) == 0) return true;
    const int error = errno;
    if (error == EEXIST && QFileInfo(clean).isDir()) return true;
    if (failure) *failure = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(clean), qt_error_string(error));
    return false;
}

void AtomicFile::restrictToOwner(const QString& path, Depth depth) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0 || S_ISLNK(status.st_mode)) return;
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) ::chmod(native.constData(), status.st_mode & S_IRWXU);
    if (depth == Depth::itself || !S_ISDIR(status.st_mode)) return;
    const QStringList children =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& child : children) restrictToOwner(path + QLatin1Char('/') + child);
}

QString AtomicFile::notSavedMessage(const QString& fileName, const QString& reason) {
    QString why = reason.trimmed();
    while (why.endsWith(u'.')) why.chop(1);
    return QStringLiteral("Could not save %1: %2. The last saved version is kept.").arg(fileName, why);
}

void AtomicFile::removeStaleTemporaries(const QString& folder, const QStringList& names) {
    // QSaveFile names its temporary "<name>." + six characters of [A-Za-z0-9].
    static const QRegularExpression suffix(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QString fileName = entry.fileName();
        for (const QString& name : names) {
            if (fileName.size() != name.size() + 7 || !fileName.startsWith(name)) continue;
            if (suffix.match(QStringView(fileName).mid(name.size())).hasMatch()) QFile::remove(entry.filePath());
        }
    }
}

QString AtomicFile::setAside(const QString& path, const QDateTime& now) {
    const QString base =
        path + QStringLiteral(".unreadable-") + now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (QFileInfo::exists(target)) continue;
        if (QFile::rename(path, target)) return target;
        // A file we may not rename (read-only folder) is still kept if we can copy it.
        if (QFile::copy(path, target)) return target;
        return {};
    }
    return {};
}

}  // namespace nubo
