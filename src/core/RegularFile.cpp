/*
 * Opens files for reading only if they are regular and within a size limit, and explains a refusal
 * in words. The path is checked before opening and the descriptor again after it, then a QFile
 * takes the descriptor over. Later reads stop at the size recorded at opening, so a file that
 * grows cannot exceed the limit. A shared table of per-path functions can hold reads up.
 */
#include "core/RegularFile.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

namespace {

QString kindRefusal(mode_t mode) {
    if (S_ISFIFO(mode)) return QStringLiteral("it is a pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("it is a device, not a file");
    if (S_ISSOCK(mode)) return QStringLiteral("it is a socket, not a file");
    if (S_ISDIR(mode)) return QStringLiteral("it is a folder, not a file");
    return QStringLiteral("it is not a file");
}

QString sizeRefusal(qint64 limit) {
    constexpr qint64 mb = qint64(1) << 20;
    // Whole megabytes, rounded down: 5242880 gives "5 MB", while 1000 is given in bytes.
    return limit >= mb ? QStringLiteral("it is larger than %1 MB").arg(limit / mb)
                       : QStringLiteral("it is larger than %1 bytes").arg(limit);
}

// Why `status` is no regular file of at most `limit` bytes; empty when it is one.
QString statusRefusal(const struct stat& status, qint64 limit) {
    if (!S_ISREG(status.st_mode)) return kindRefusal(status.st_mode);
    // A file of exactly `limit` bytes is accepted.
    if (status.st_size > limit) return sizeRefusal(limit);
    return {};
}

// `count` mirrors the size of `byPath`, so a read can skip the mutex while no gate is set. The
// mutex guards the table itself.
struct Gates {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<const std::function<void()>>> byPath;
    std::atomic<int> count{0};
};

Gates& gates() {
    static Gates shared;
    return shared;
}

}  // namespace

// Gives an open descriptor with its size, or -1 with the reason and a flag that is true when the
// path does not exist. On success the caller must close the descriptor.
RegularFile::Descriptor RegularFile::openDescriptor(const QString& path, qint64 limit) {
    const QByteArray native = QFile::encodeName(path);
    // Looked at first, so a pipe is never opened: even an open that does not
    // wait would let a writer waiting on the pipe go on.
    struct stat status {};
    if (path.isEmpty() || ::stat(native.constData(), &status) != 0) {
        // An empty path never reaches stat(), so errno would be stale; it counts as a missing
        // file.
        const int error = path.isEmpty() ? ENOENT : errno;
        return {-1, 0, error == ENOENT || error == ENOTDIR, qt_error_string(error)};
    }
    if (QString refused = statusRefusal(status, limit); !refused.isEmpty()) return {-1, 0, false, std::move(refused)};
    // The path may have come to name a pipe since the check; O_NONBLOCK keeps the open from
    // waiting for a writer. O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return {-1, 0, error == ENOENT || error == ENOTDIR, qt_error_string(error)};
    }
    // Checks what was really opened, as the path may have been replaced in between. The size
    // returned comes from here too.
    QString refused = ::fstat(fd, &status) != 0 ? qt_error_string(errno) : statusRefusal(status, limit);
    if (!refused.isEmpty()) {
        ::close(fd);
        return {-1, 0, false, std::move(refused)};
    }
    return {fd, qint64(status.st_size), false, {}};
}

std::unique_ptr<RegularFile> RegularFile::open(const QString& path, qint64 limit, QString* failure) {
    Descriptor opened = openDescriptor(path, limit);
    if (opened.fd < 0) {
        if (failure) *failure = opened.failure;
        return nullptr;
    }
    std::unique_ptr<RegularFile> file(new RegularFile(path, opened.size));
    // On success the QFile owns the descriptor and closes it; until then it is ours, hence the
    // close in the failure branch.
    if (!file->QFile::open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        if (failure) *failure = file->errorString();
        return nullptr;
    }
    return file;
}

std::unique_ptr<QFile> RegularFile::openOrResource(const QString& path, qint64 limit, QString* failure) {
    // Paths starting with ":" are Qt resources, which have no descriptor to check; the limit is
    // not applied to them.
    if (!path.startsWith(u':')) return open(path, limit, failure);
    auto resource = std::make_unique<QFile>(path);
    if (resource->open(QIODevice::ReadOnly)) return resource;
    if (failure) *failure = resource->errorString();
    return nullptr;
}

// Looks without opening, so an empty result does not promise that the file can be read.
QString RegularFile::refusal(const QString& path, qint64 limit) {
    struct stat status {};
    if (path.isEmpty()) return qt_error_string(ENOENT);
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return qt_error_string(errno);
    return statusRefusal(status, limit);
}

// An empty `gate` removes the entry. Paths are matched as exact strings, so another spelling of
// the same file is not held.
void RegularFile::holdReadsOf(const QString& path, std::function<void()> gate) {
    Gates& all = gates();
    const std::lock_guard lock(all.mutex);
    if (gate) all.byPath.insert(path, std::make_shared<const std::function<void()>>(std::move(gate)));
    else all.byPath.remove(path);
    all.count.store(int(all.byPath.size()));
}

qint64 RegularFile::readData(char* data, qint64 maxSize) {
    if (Gates& all = gates(); all.count.load(std::memory_order_relaxed) > 0) {
        std::shared_ptr<const std::function<void()>> gate;
        {
            const std::lock_guard lock(all.mutex);
            // Taking a shared copy lets the gate run outside the lock: it may block while another
            // thread changes the table, and stays alive if its entry is removed.
            gate = all.byPath.value(m_path);
        }
        if (gate) (*gate)();
    }
    // Where the descriptor is, whatever the device keeps in its buffer.
    const off_t at = ::lseek(handle(), 0, SEEK_CUR);
    // Without a known position the remaining size cannot be worked out, so the read goes through
    // uncapped.
    if (at < 0) return QFile::readData(data, maxSize);
    // With 1000 bytes at opening and the descriptor at 900, a request for 4096 is cut to 100; at
    // 1000 or beyond it is 0.
    return QFile::readData(data, std::clamp<qint64>(m_sizeAtOpen - at, 0, maxSize));
}

// An empty result can mean a refused file, a failed open or a file with no content.
QByteArray readRegularFile(const QString& path, qint64 limit) {
    const std::unique_ptr<RegularFile> file = RegularFile::open(path, limit);
    return file ? file->readAll() : QByteArray();
}

}  // namespace nubo
