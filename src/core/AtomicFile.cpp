#include "core/AtomicFile.h"

#include "core/CountText.h"
#include "core/LeftoverJournal.h"
#include "core/ReasonText.h"
#include "core/RegularFile.h"
#include "core/RunningWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>   // renameat2
#include <csignal>
#include <functional>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

namespace {

// A read of mapped bytes that the file no longer holds (it was cut shorter
// underneath, or the disk could not read them) raises SIGBUS, which would end
// the program. One handler serves every mapping: a fault inside one of the
// ranges below puts zero pages in place of the rest of that mapping and marks
// it, so the decode reading it runs on to its end, whichever thread it is on,
// and its owner then treats the file as unreadable. Faults elsewhere go to the
// handler that was there before.
struct GuardedRange {
    std::atomic<const char*> begin{nullptr};
    std::atomic<size_t> size{0};
    std::atomic<bool> faulted{false};
};
constexpr int guardedRanges = 64;   // mappings alive at once; more are read into a copy instead
GuardedRange ranges[guardedRanges];
struct sigaction previousHandler {};
uintptr_t pageSize = 4096;

void onBusError(int signal, siginfo_t* info, void* context) {
    const char* address = static_cast<const char*>(info->si_addr);
    for (GuardedRange& range : ranges) {
        const char* begin = range.begin.load();
        const size_t size = range.size.load();
        if (!begin || address < begin || address >= begin + size) continue;
        char* page = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(address) & ~(pageSize - 1));
        const size_t rest = size_t(begin + size - page);
        if (::mmap(page, rest, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) break;
        range.faulted.store(true);
        return;
    }
    if ((previousHandler.sa_flags & SA_SIGINFO) && previousHandler.sa_sigaction) {
        previousHandler.sa_sigaction(signal, info, context);
    } else if (previousHandler.sa_handler != SIG_DFL && previousHandler.sa_handler != SIG_IGN) {
        previousHandler.sa_handler(signal);
    } else {
        // As if we had never been here: the fault repeats and ends the process.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(SIGBUS, &fallback, nullptr);
        if (info->si_code <= 0) ::raise(SIGBUS);   // sent, not a fault: it would not repeat
    }
}

// Puts the handler in place, again if a library replaced it since.
void guardBusErrors() {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    struct sigaction current {};
    ::sigaction(SIGBUS, nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onBusError) return;
    pageSize = uintptr_t(::sysconf(_SC_PAGESIZE));
    previousHandler = current;
    struct sigaction handler {};
    handler.sa_sigaction = onBusError;
    handler.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&handler.sa_mask);
    ::sigaction(SIGBUS, &handler, nullptr);
}

// Files this process writes are newer than this.
const QDateTime processStarted = QDateTime::currentDateTimeUtc();
// Between creating an unfinished file and taking its lock.
std::mutex unfinishedFiles;

// Where this process notes its unfinished files and folders. Writes on the
// pool may end as the process exits, so it is never destroyed.
std::mutex places;
QString& placesJournal() {
    static QString* const journal = new QString;
    return *journal;
}

// Never destroyed either: a write on the pool may still ask while the process exits.
const QRegularExpression& unfinishedName() {
    static const auto* const name = new QRegularExpression(
        QLatin1Char('^') + QRegularExpression::escape(AtomicFile::unfinishedTemplate.chopped(6)) +
        QStringLiteral("[A-Za-z0-9]{6}$"));
    return *name;
}

// Whether `path` lies inside an unfinished folder: it goes with that one.
bool insideUnfinished(const QString& path) {
    const QStringList parts = QFileInfo(path).absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(parts.cbegin(), parts.cend(), [](const QString& part) { return unfinishedName().match(part).hasMatch(); });
}

QString journalOfPlaces() {
    const std::lock_guard lock(places);
    return placesJournal();
}

// Before the unfinished `path` is made: a kill from then on leaves it noted.
void noteUnfinished(const QString& path) {
    if (insideUnfinished(path)) return;
    // Should the note not land, the write still goes ahead: a kill would then leave the file, nothing worse.
    LeftoverJournal(journalOfPlaces()).note({path});
}

void forgetUnfinishedPath(const QString& path) {
    if (insideUnfinished(path)) return;
    LeftoverJournal(journalOfPlaces()).forgetLater({path});
}

// A name for something unfinished in the folder `place`, free a moment ago.
QString freeUnfinishedName(const QString& place) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
        QString name = QStringLiteral(".download-");   // unfinishedTemplate's letters chosen here
        for (int i = 0; i < 6; ++i) name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
        const QString path = place + QLatin1Char('/') + name;
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return path;
    }
}

constexpr int unfinishedAttempts = 100;

// A new unfinished name in the folder `place`, noted before anything takes
// it; `make` makes it and gives an errno, EEXIST to try another name.
int makeUnfinished(const QString& place, const std::function<int(const QString& path)>& make, QString& made) {
    int error = EEXIST;
    for (int attempt = 0; attempt < unfinishedAttempts && error == EEXIST; ++attempt) {
        const QString path = freeUnfinishedName(place);
        noteUnfinished(path);
        error = make(path);
        if (error == 0) made = path;
        else forgetUnfinishedPath(path);
    }
    return error;
}

// Makes the unfinished file `path` and takes its lock: 0 or the errno.
int openUnfinished(const QString& path, std::unique_ptr<AtomicFile::UnfinishedFile>& file) {
    // A sweep waits until a new file holds its lock; only this process can
    // sweep meanwhile, as no other instance uses its data folder (SingleInstance).
    const std::lock_guard sweeping(unfinishedFiles);
    const int created = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (created < 0) return errno;
    ::close(created);   // made; it is written through the file's own descriptor
    auto opened = std::make_unique<AtomicFile::UnfinishedFile>(path);
    if (!opened->open(QIODevice::ReadWrite)) {
        ::unlink(QFile::encodeName(path).constData());
        return EIO;
    }
    // Where the file system has no locks, no sweep can take one either.
    ::flock(opened->handle(), LOCK_EX | LOCK_NB);
    file = std::move(opened);
    return 0;
}

// createUnfinishedLater() at `place`, with `attempts` names left to try.
void makeUnfinishedFileLater(const QString& place, QObject* context, AtomicFile::MadeUnfinished made, int attempts) {
    const QString path = freeUnfinishedName(place);
    auto make = [place, path, context, made = std::move(made), attempts]() mutable {
        std::unique_ptr<AtomicFile::UnfinishedFile> file;
        const int error = openUnfinished(path, file);
        if (error == 0) return made(std::move(file), QString());
        forgetUnfinishedPath(path);
        if (error == EEXIST && attempts > 1) return makeUnfinishedFileLater(place, context, std::move(made), attempts - 1);
        made(nullptr, qt_error_string(error));
    };
    if (insideUnfinished(path)) return make();   // it goes with its folder: nothing to note
    // Should the note not land, the file is still made, as in noteUnfinished().
    LeftoverJournal(journalOfPlaces()).noteLater({path}, context, std::move(make));
}

// Where unfinished things in `folder` are noted: the folder as the system
// reaches it, so the next start finds the same path through no link.
QString placeOf(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

// Renames `from` to `to`, never replacing what is at `to`: 0 or the errno.
int renameNoReplace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) return error;
    // A file system without it: rename(2) would replace a file, or an empty folder, of that name.
    struct stat status {};
    if (::lstat(target.constData(), &status) == 0) return EEXIST;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

struct Opened {
    AtomicFile::State state = AtomicFile::State::Missing;
    int fd = -1;
    qint64 size = 0;
};

// Opens `path` when it is a regular file of at most `limit` bytes, by the rule
// every file from outside is opened by: a pipe or a device never ends, and the
// size is known before a byte is read.
Opened openRegular(const QString& path, qint64 limit) {
    const RegularFile::Descriptor opened = RegularFile::openDescriptor(path, limit);
    if (opened.fd < 0) return {opened.missing ? AtomicFile::State::Missing : AtomicFile::State::Unreadable};
    return {AtomicFile::State::Read, opened.fd, opened.size};
}

// The unfinished file `path` as one of `write`'s files, which a way out that
// stops the write removes, for as long as this lives.
class FileOfWrite {
public:
    FileOfWrite(RunningWrite* write, const QString& path)
        : m_write(write), m_path(path), m_noted(!write || write->addFiles({path})) {}
    ~FileOfWrite() {
        if (m_write) m_write->forgetFiles({m_path});
    }
    FileOfWrite(const FileOfWrite&) = delete;
    FileOfWrite& operator=(const FileOfWrite&) = delete;

    // False when the way out had removed the write's files already: this one went at once.
    bool noted() const { return m_noted; }

private:
    RunningWrite* const m_write;
    const QString m_path;
    const bool m_noted;
};

}  // namespace

class AtomicFile::Mapping {
public:
    Mapping(const char* memory, size_t size, GuardedRange& range) : m_memory(memory), m_size(size), m_range(range) {}
    ~Mapping() {
        m_range.size.store(0);
        m_range.begin.store(nullptr);
        ::munmap(const_cast<char*>(m_memory), m_size);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    bool faulted() const { return m_range.faulted.load(); }

private:
    const char* m_memory;
    size_t m_size;
    GuardedRange& m_range;
};

bool AtomicFile::Contents::intact() const { return !mapped || !mapped->faulted(); }

AtomicFile::Contents AtomicFile::read(const QString& path, qint64 limit) {
    const Opened file = openRegular(path, limit);
    if (file.state != State::Read) return {file.state, {}};
    const auto closing = qScopeGuard([&] { ::close(file.fd); });
    QByteArray data(qsizetype(file.size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t got = ::read(file.fd, data.data() + done, size_t(data.size() - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {State::Unreadable, {}};
        if (got == 0) break;   // cut shorter meanwhile: what it holds now
        done += got;
    }
    data.truncate(done);
    return {State::Read, std::move(data)};
}

AtomicFile::Contents AtomicFile::map(const QString& path, qint64 limit) {
    const Opened file = openRegular(path, limit);
    if (file.state != State::Read) return {file.state, {}};
    const auto closing = qScopeGuard([&] { ::close(file.fd); });   // the mapping keeps the file
    if (file.size == 0) return {State::Read, {}};
    GuardedRange* range = nullptr;
    for (GuardedRange& candidate : ranges) {
        const char* none = nullptr;
        if (candidate.begin.compare_exchange_strong(none, reinterpret_cast<const char*>(&candidate))) {
            range = &candidate;
            break;
        }
    }
    // Our own writes replace the file by a rename, so the mapped one changes only by another hand.
    void* memory = range ? ::mmap(nullptr, size_t(file.size), PROT_READ, MAP_SHARED, file.fd, 0) : MAP_FAILED;
    if (memory == MAP_FAILED) {
        // All ranges in use, or a file system that cannot map.
        if (range) range->begin.store(nullptr);
        return read(path, limit);
    }
    guardBusErrors();
    range->faulted.store(false);
    range->begin.store(static_cast<const char*>(memory));
    range->size.store(size_t(file.size));
    auto mapping = std::make_shared<const Mapping>(static_cast<const char*>(memory), size_t(file.size), *range);
    return {State::Read, QByteArray::fromRawData(static_cast<const char*>(memory), qsizetype(file.size)),
            std::move(mapping)};
}

namespace {

enum class Progress { none, shown };

// Writes `data` whole to `path` through an unfinished file beside it, which
// replaces the file there once every byte is on the disk; with `write`, a stop
// ends it and leaves nothing.
bool writeBeside(const QString& path, QByteArrayView data, QString* failure, RunningWrite* write, Progress progress) {
    const auto failed = [&](const QString& reason) {
        if (failure) *failure = reason.isEmpty() ? QStringLiteral("The file could not be written.") : reason;
        return false;
    };
    const QString stoppedReason = QStringLiteral("The write was stopped.");
    const auto stopped = [write] { return write && write->stopped(); };
    // As QSaveFile did: a link keeps pointing at the file it names.
    const QFileInfo chosen(path);
    const QString target = chosen.isSymLink() && !chosen.canonicalFilePath().isEmpty() ? chosen.canonicalFilePath() : path;
    QString reason;
    const std::unique_ptr<AtomicFile::UnfinishedFile> out = AtomicFile::createUnfinished(QFileInfo(target).absolutePath(), &reason);
    if (!out) return failed(reason);
    const FileOfWrite own(write, out->fileName());
    if (!own.noted()) return failed(stoppedReason);
    // In pieces, so a stop is heard within one of them.
    constexpr qsizetype piece = qsizetype(1) << 20;
    for (qsizetype done = 0; done < data.size();) {
        if (stopped()) return failed(stoppedReason);
        const qsizetype length = std::min(piece, data.size() - done);
        if (reason = AtomicFile::writeAll(out->handle(), data.sliced(done, length)); !reason.isEmpty()) return failed(reason);
        done += length;
        if (write && progress == Progress::shown) write->setPercent(int(done * 100 / data.size()));
    }
    if (stopped()) return failed(stoppedReason);
    // What it replaces goes only once the new bytes are on the disk.
    if (::fsync(out->handle()) != 0) return failed(qt_error_string(errno));
    return AtomicFile::finish(*out, target, failure, AtomicFile::Existing::replace, write);
}

}  // namespace

bool AtomicFile::write(const QString& path, const QByteArray& data, QString* failure, RunningWrite* write) {
    if (write) return writeBeside(path, data, failure, write, Progress::none);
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
    if (const QString reason = writeAll(fd, data); !reason.isEmpty()) return failed(reason);
    if (::fsync(fd) != 0) return failed(qt_error_string(errno));
    if (file.size() != data.size())
        return failed(QStringLiteral("Only %1 of %2 could be written.").arg(file.size()).arg(countText(data.size(), QStringLiteral("byte"))));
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

QString AtomicFile::writeAll(int fd, QByteArrayView bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return qt_error_string(written < 0 ? errno : ENOSPC);
        done += written;
    }
    return {};
}

bool AtomicFile::copy(const QString& source, const QString& destination, QString* failure, RunningWrite* write,
                      Existing existing) {
    const auto failed = [&](const QString& reason) {
        if (failure) *failure = reason.isEmpty() ? QStringLiteral("The file could not be copied.") : reason;
        return false;
    };
    // The source is someone else's file (an attachment, a package, a pick):
    // a pipe would hold the copy for good and a device never ends, so only a
    // regular file is read. The program's own resources (":/...") are none.
    QString reason;
    const std::unique_ptr<QFile> in = RegularFile::openOrResource(source, RegularFile::anySize, &reason);
    if (!in) return failed(reason);
    // The bytes go to an unfinished file beside the copy (mode 0600), which
    // takes the copy's name only once whole: a failure removes it, and what a
    // killed process left goes at the next start. Written straight to its
    // descriptor: QFile::copy said only "Failure to write block" on a full disk.
    const std::unique_ptr<UnfinishedFile> out = createUnfinished(QFileInfo(destination).absolutePath(), &reason);
    if (!out) return failed(reason);
    const FileOfWrite own(write, out->fileName());
    if (!own.noted()) return failed(QStringLiteral("The copy was stopped."));
    const qint64 size = in->size();
    qint64 done = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (write && write->stopped()) return failed(QStringLiteral("The copy was stopped."));
        const qint64 got = in->read(buffer.data(), buffer.size());
        if (got < 0) return failed(in->errorString());
        if (got == 0) break;
        if (const QString reason = writeAll(out->handle(), QByteArrayView(buffer.constData(), got)); !reason.isEmpty())
            return failed(reason);
        done += got;
        if (write && size > 0) write->setPercent(int(std::min<qint64>(100, done * 100 / size)));
    }
    // What it replaces goes only once the copy is on the disk.
    if (existing == Existing::replace && ::fsync(out->handle()) != 0) return failed(qt_error_string(errno));
    return finish(*out, destination, failure, existing, write);
}

bool AtomicFile::writeChosen(const QString& path, QByteArrayView data, QString* failure, RunningWrite* write) {
    return writeBeside(path, data, failure, write, Progress::shown);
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

namespace {

const QString notSavedStart = QStringLiteral("Could not save ");
const QString namesSeparator = QStringLiteral(", ");
const QString lastNameSeparator = QStringLiteral(" and ");

}  // namespace

QString AtomicFile::notSavedMessage(const QString& fileName, const QString& reason) {
    return notSavedMessage(QStringList{fileName}, reason);
}

QString AtomicFile::notSavedMessage(const QStringList& fileNames, const QString& reason) {
    QString names = fileNames.value(0);
    if (fileNames.size() > 1) names = fileNames.mid(0, fileNames.size() - 1).join(namesSeparator) + lastNameSeparator + fileNames.last();
    return notSavedStart + names + QStringLiteral(": ") + reasonText(reason) +
           (fileNames.size() > 1 ? QStringLiteral(". The last saved versions are kept.")
                                 : QStringLiteral(". The last saved version is kept."));
}

QString AtomicFile::chosenNotWritten(const QString& path, const QString& reason) {
    return QFileInfo(path).fileName() + QStringLiteral(": ") + reason;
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

AtomicFile::UnfinishedFile::~UnfinishedFile() {
    if (!m_autoRemove) return;
    const QString path = fileName();
    // Removed while its lock is still held, so no sweep takes it meanwhile.
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT) forgetUnfinishedPath(path);
    close();
}

std::unique_ptr<AtomicFile::UnfinishedFile> AtomicFile::createUnfinished(const QString& folder, QString* failure) {
    std::unique_ptr<UnfinishedFile> file;
    QString made;
    const int error = makeUnfinished(placeOf(folder), [&](const QString& path) { return openUnfinished(path, file); }, made);
    if (!file && failure) *failure = qt_error_string(error);
    return file;
}

void AtomicFile::createUnfinishedLater(const QString& folder, QObject* context, MadeUnfinished made) {
    makeUnfinishedFileLater(placeOf(folder), context, std::move(made), unfinishedAttempts);
}

bool AtomicFile::finish(UnfinishedFile& file, const QString& destination, QString* failure, Existing existing,
                        RunningWrite* write) {
    const QString path = file.fileName();
    const std::function<int()> rename = [&] {
        if (existing == Existing::keep) return renameNoReplace(path, destination);
        return ::rename(QFile::encodeName(path).constData(), QFile::encodeName(destination).constData()) == 0 ? 0 : errno;
    };
    int error = !file.flush() ? EIO : write ? write->place(path, destination, rename) : rename();
    if (error == 0) {
        file.m_autoRemove = false;   // it goes by the destination's name now
        file.close();
        forgetUnfinishedPath(path);
        return true;
    }
    if (failure)
        *failure = write && error == ECANCELED                          ? QStringLiteral("The write was stopped.")
                   : error == EIO && file.error() != QFileDevice::NoError ? file.errorString()
                                                                          : qt_error_string(error);
    return false;   // removed as the file goes
}

AtomicFile::UnfinishedFolder::~UnfinishedFolder() {
    if (!m_path.isEmpty()) {
        QDir(m_path).removeRecursively();
        forgetUnfinishedPath(m_path);
    }
    if (m_lock >= 0) ::close(m_lock);
}

bool AtomicFile::UnfinishedFolder::finish(const QString& destination, QString* failure) {
    if (const int error = renameNoReplace(m_path, destination); error != 0) {
        if (failure) *failure = qt_error_string(error);
        return false;
    }
    forgetUnfinishedPath(m_path);
    m_path.clear();
    return true;
}

std::unique_ptr<AtomicFile::UnfinishedFolder> AtomicFile::createUnfinishedFolder(const QString& folder,
                                                                                QString* failure) {
    const std::lock_guard sweeping(unfinishedFiles);
    std::unique_ptr<UnfinishedFolder> made;
    QString path;
    const int error = makeUnfinished(placeOf(folder), [&](const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        if (::mkdir(native.constData(), 0700) != 0) return errno;
        const int lock = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0) {
            const int error = errno;
            ::rmdir(native.constData());
            return error == EEXIST ? EIO : error;
        }
        ::flock(lock, LOCK_EX | LOCK_NB);
        made = std::make_unique<UnfinishedFolder>(path, lock);
        return 0;
    }, path);
    if (!made && failure)
        *failure = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), qt_error_string(error));
    return made;
}

bool AtomicFile::removeUnfinished(const QString& folder) {
    static const QRegularExpression gifPart(QStringLiteral("^.+\\.gif\\.part-[0-9a-f]{32}$"));
    const std::lock_guard sweeping(unfinishedFiles);
    // Only names like ours are looked at closer: a media folder may hold thousands of files.
    const QStringList ours{unfinishedTemplate.chopped(6) + QStringLiteral("*"), QStringLiteral("*.gif.part-*")};
    const QFileInfoList entries = QDir(folder).entryInfoList(
        ours, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    bool cleared = true;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QByteArray path = QFile::encodeName(entry.filePath());
        if (unfinishedName().match(name).hasMatch()) {
            // Its writer holds the lock until the file or folder takes its name
            // or goes, whichever process it runs in; a killed one holds nothing.
            const bool isFolder = entry.isDir();
            const int fd = ::open(path.constData(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (isFolder ? O_DIRECTORY : 0));
            if (fd < 0) continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                if (isFolder) QDir(entry.filePath()).removeRecursively();
                else ::unlink(path.constData());
            } else if (errno == EWOULDBLOCK) {
                cleared = false;
            }
            ::close(fd);
        } else if (entry.isFile() && gifPart.match(name).hasMatch() && entry.lastModified() < processStarted) {
            ::unlink(path.constData());
        }
    }
    return cleared;
}

void AtomicFile::noteUnfinishedIn(const QString& journal) {
    if (journal.isEmpty()) LeftoverJournal::finishLater();
    const std::lock_guard lock(places);
    placesJournal() = journal;
}

void AtomicFile::forgetUnfinished(const QString& path) { forgetUnfinishedPath(path); }

namespace {

enum class Noted { Gone, Held, NotOurs };

// What becomes of one noted path at a start: only an unfinished name that the
// program could have noted, reached through no link, whose lock nobody holds, goes.
Noted removeNoted(const QString& path) {
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path) return Noted::NotOurs;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!unfinishedName().match(info.fileName()).hasMatch() || insideUnfinished(path) ||
        QFileInfo(folder).canonicalFilePath() != folder)
        return Noted::NotOurs;
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    if (::lstat(native.constData(), &before) != 0) return Noted::Gone;
    const bool isFolder = S_ISDIR(before.st_mode);
    if (!isFolder && !S_ISREG(before.st_mode)) return Noted::NotOurs;   // a link, a pipe, a device
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (isFolder ? O_DIRECTORY : 0));
    if (fd < 0) return Noted::NotOurs;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != before.st_dev || opened.st_ino != before.st_ino) return Noted::NotOurs;
    // Its writer holds the lock until the file or folder takes its name or goes;
    // a killed one holds nothing.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Noted::Held : Noted::NotOurs;
    if (isFolder) QDir(path).removeRecursively();
    else ::unlink(native.constData());
    return Noted::Gone;
}

}  // namespace

std::optional<QString> AtomicFile::removeNotedUnfinished(const QString& journal) {
    const LeftoverJournal noted(journal);
    const LeftoverJournal::Earlier earlier = noted.earlier();
    if (earlier.unreadable) return earlier.setAside;
    QStringList done;
    {
        const std::lock_guard sweeping(unfinishedFiles);
        for (const QString& path : earlier.paths)
            if (removeNoted(path) != Noted::Held) done << path;   // a held one is looked at again by the start after
    }
    noted.forgetEarlier(done);
    return std::nullopt;
}

QString AtomicFile::setAside(const QString& path, const QDateTime& now) {
    const QString base =
        path + QStringLiteral(".unreadable-") + now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (QFileInfo::exists(target)) continue;
        if (QFile::rename(path, target)) return target;
        // A file we may not rename (read-only folder) is still kept if we can
        // copy it; a pipe or a device would never end.
        if (QFileInfo(path).isFile() && QFile::copy(path, target)) return target;
        return {};
    }
    return {};
}

}  // namespace nubo
