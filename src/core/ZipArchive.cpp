/*
 * Builds zip archives with libzip and unpacks them within given limits. To write, the constructor
 * opens an archive in a hidden folder, the add calls register entries, and commit() writes them
 * out and moves the finished file to its path. A null m_archive, after a failed opening or a
 * commit, makes the add calls return false. Unpacking needs no object: it first checks the whole
 * list of entries, then writes them while counting the bytes that really come out.
 */
#include "core/ZipArchive.h"

#include "core/AtomicFile.h"
#include "core/ReasonText.h"
#include "core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace nubo {

namespace {

Failure failure(int code, const QString& message = {}) { return Failure{ZipArchive::domain, code, message}; }

// An amount as the user reads it, rounded up, never below what it stands for:
// "300 KB" under a megabyte, "2 MB" from there.
QString sizeText(qint64 bytes) {
    constexpr qint64 kilobyte = 1024;
    constexpr qint64 megabyte = kilobyte * 1024;
    // Testing the remainder rounds up without adding to the amount, which could overflow: 1025
    // bytes give 2 KB. One byte under a full megabyte rounds to 1024 KB and so falls through to "1
    // MB".
    const qint64 kilobytes = bytes / kilobyte + (bytes % kilobyte > 0);
    if (kilobytes < 1024) return QObject::tr("%1 KB").arg(kilobytes);
    return QObject::tr("%1 MB").arg(bytes / megabyte + (bytes % megabyte > 0));
}

QString openError(int code) {
    zip_error_t details;
    zip_error_init_with_code(&details, code);
    // The text belongs to the error object, so it is copied before zip_error_fini() frees it.
    const QString message = QString::fromUtf8(zip_error_strerror(&details));
    zip_error_fini(&details);
    return message;
}

// libzip passes a share from 0.0 to 1.0, so 0.25 is stored as 25. The pointer is the one given to
// reportProgress().
void reportArchiveProgress(zip_t*, double done, void* percent) {
    static_cast<std::atomic<int>*>(percent)->store(int(done * 100));
}

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Entries other systems add beside the real content.
bool isForeignMetadata(const QString& path) {
    // Matches "__MACOSX/x" and "docs/._photo.jpg", but not a folder named "__MACOSX2".
    return path == u"__MACOSX" || path.startsWith(u"__MACOSX/") || QFileInfo(path).fileName().startsWith(u"._");
}

}  // namespace

ZipArchive::ZipArchive(const QString& path, Mode mode) : m_path(path), m_mode(mode) {
    struct stat status {};
    // lstat() does not follow links, so even a dangling link at the path counts as existing.
    // commit() checks again, since a file may appear in between.
    if (mode == Mode::exclusive && ::lstat(QFile::encodeName(path).constData(), &status) == 0) {
        m_error = openError(ZIP_ER_EXISTS);
        return;
    }
    // libzip writes its own temporary file beside the archive and renames it
    // onto the archive: both are hidden in an unfinished folder until the
    // archive is whole, so a process killed meanwhile leaves nothing at `path`
    // (and nothing in the media after the next start: AtomicFile::removeUnfinished).
    m_folder = AtomicFile::createUnfinishedFolder(QFileInfo(path).absolutePath(), &m_error);
    if (!m_folder) return;
    int error = 0;
    m_archive = zip_open(QFile::encodeName(built()).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (m_archive) return;
    m_error = openError(error);
    m_folder.reset();
}

// An archive never committed is thrown away with its entries; after commit() the pointer is null.
ZipArchive::~ZipArchive() {
    if (m_archive) zip_discard(m_archive);
}

// Needs m_folder, so commit() must ask for this path before it resets the folder.
QString ZipArchive::built() const { return QDir(m_folder->path()).filePath(QFileInfo(m_path).fileName()); }

// Takes over the source whatever happens: libzip owns it once the entry is added, and a refused
// one is freed here. A null source is accepted, so callers can pass on a failed creation and get
// libzip's reason in m_error.
bool ZipArchive::add(const QString& entry, zip_source_t* source, Compression compression) {
    if (!source) {
        m_error = QString::fromUtf8(zip_strerror(m_archive));
        return false;
    }
    // Without the overwrite flag, a second file entry of the same name is refused.
    const zip_int64_t index = zip_file_add(m_archive, entry.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        m_error = QString::fromUtf8(zip_strerror(m_archive));
        return false;
    }
    if (compression == Compression::store) zip_set_file_compression(m_archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    return true;
}

bool ZipArchive::addFolder(const QString& entry) {
    if (!m_archive) return false;
    const QString name = entry.endsWith(u'/') ? entry : entry + u'/';
    if (zip_dir_add(m_archive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) >= 0) return true;
    m_error = QString::fromUtf8(zip_strerror(m_archive));
    return false;
}

// The file must stay in place and unchanged until commit(), which is when its bytes are read.
bool ZipArchive::addFile(const QString& entry, const QString& path, Compression compression) {
    if (!m_archive) return false;
    // Read from the source file while the archive is written: no copy first.
    return add(entry, zip_source_file(m_archive, QFile::encodeName(path).constData(), 0, -1), compression);
}

bool ZipArchive::addData(const QString& entry, const QByteArray& data, Compression compression) {
    if (!m_archive) return false;
    // The copy is needed because libzip reads it only at commit(), when the caller's data may be
    // gone. At least one byte is asked for, since malloc(0) may return null and would look like a
    // failure.
    void* copy = std::malloc(size_t(std::max<qsizetype>(data.size(), 1)));   // libzip frees it with free()
    if (!copy) return false;
    std::memcpy(copy, data.constData(), size_t(data.size()));
    // The last argument hands the copy to libzip, but only if the source is created; otherwise it
    // is freed here.
    zip_source_t* source = zip_source_buffer(m_archive, copy, zip_uint64_t(data.size()), 1);
    if (!source) std::free(copy);
    return add(entry, source, compression);
}

// Adds a file or a whole tree, so "a.jpg" in a folder added as "media" becomes "media/a.jpg".
// Links to folders are skipped in every mode, which keeps the recursion out of loops. What is
// skipped counts as success; the first entry that fails ends the walk.
bool ZipArchive::addPath(const QString& path, const QString& entry, Links links) {
    const QFileInfo info(path);
    if (info.isSymLink() && (links == Links::skip || info.isDir())) return true;
    if (info.isDir()) {
        if (!addFolder(entry)) return false;
        const QFileInfoList items =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& item : items)
            if (!addPath(item.filePath(), entry + u'/' + item.fileName(), links)) return false;
        return true;
    }
    if (!info.isFile()) return true;   // sockets, pipes and devices hold no data to keep
    return addFile(entry, path);
}

void ZipArchive::reportProgress(std::atomic<int>* percent) {
    // libzip keeps the pointer and reports in steps of one percent while commit() writes, so the
    // counter must live until then.
    if (m_archive && percent) zip_register_progress_callback_with_state(m_archive, 0.01, reportArchiveProgress, nullptr, percent);
}

void ZipArchive::cancelWhen(const std::atomic<bool>* cancelled) {
    if (!m_archive || !cancelled) return;
    // A nonzero answer makes zip_close() fail, so a cancelled commit() returns false and leaves
    // the path untouched. The flag is only read; the cast is there because libzip takes a plain
    // void pointer.
    zip_register_cancel_callback_with_state(
        m_archive, [](zip_t*, void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
        nullptr, const_cast<std::atomic<bool>*>(cancelled));
}

bool ZipArchive::commit() {
    if (!m_archive) return false;
    const auto discarded = [&] {
        m_folder.reset();
        return false;
    };
    // The real work happens here: sources are read, compressed and written. A failed close leaves
    // the archive open, so its error text is read first and it is then discarded; a successful one
    // frees it.
    if (zip_close(m_archive) != 0) {
        m_error = QString::fromUtf8(zip_strerror(m_archive));
        zip_discard(m_archive);
        m_archive = nullptr;
        return discarded();
    }
    m_archive = nullptr;
    const QString archive = built();
    if (!QFileInfo::exists(archive)) {
        // libzip writes no file for an archive without entries, and removes the one it replaces.
        if (m_mode == Mode::replace) QFile::remove(m_path);
        m_folder.reset();
        return true;
    }
    // libzip gives a new file the umask's mode: what Nubo zips is for its owner only.
    AtomicFile::restrictToOwner(archive, AtomicFile::Depth::itself);
    const QByteArray from = QFile::encodeName(archive);
    // rename() swaps the old archive for the new one in a single step, but only within one
    // filesystem, which is why the unfinished folder was requested in the archive's own directory.
    if (m_mode == Mode::replace) {
        if (::rename(from.constData(), QFile::encodeName(m_path).constData()) != 0) {
            m_error = qt_error_string(errno);
            return discarded();
        }
    } else if (QFile file(archive); !file.rename(m_path)) {   // never replaces a file that appeared meanwhile
        // The link test matters because exists() follows links and reports false for a dangling
        // one.
        m_error = QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink() ? qt_error_string(EEXIST) : file.errorString();
        return discarded();
    }
    m_folder.reset();
    return true;
}

// Turns "a//b/./c.txt" into "a/b/c.txt" and refuses any ".." part, even in "a/../b", which would
// stay inside. A trailing slash is lost, so "docs/" gives "docs" and callers must tell folders by
// the raw name.
std::optional<QString> ZipArchive::safeEntryPath(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(QChar(u'\0'))) return std::nullopt;
    if (name.size() >= 2 && name[1] == u':') return std::nullopt;   // a drive letter
    for (const QString& part : name.split(u'/'))
        if (part == u"..") return std::nullopt;
    return QDir::cleanPath(name);
}

// Searches depth first in name order, so a match in "a/x" wins over one in "b". The root itself is
// not tested, and links are left out, so the search cannot loop.
std::optional<QString> ZipArchive::firstFolderWith(const QString& root, const QString& file) {
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (QFileInfo::exists(QDir(entry.filePath()).filePath(file))) return entry.filePath();
        if (auto found = firstFolderWith(entry.filePath(), file)) return found;
    }
    return std::nullopt;
}

// A null result has two meanings: with `refused` set, the file could not be opened; with it
// untouched, the file is missing or libzip could not read it as an archive.
zip_t* ZipArchive::openToRead(const QString& path, QString* refused) {
    const RegularFile::Descriptor opened = RegularFile::openDescriptor(path);
    if (opened.fd < 0) {
        if (refused && !opened.missing) *refused = opened.failure;
        return nullptr;
    }
    int error = 0;
    zip_t* archive = zip_fdopen(opened.fd, 0, &error);   // takes the descriptor only when it opens
    if (!archive) ::close(opened.fd);
    return archive;
}

// A failure after writing has begun leaves the files already unpacked in the target.
Result<bool> ZipArchive::unpack(const QString& zipPath, const QString& target, const ZipLimits& limits,
                                std::atomic<int>* percent, const std::atomic<bool>* cancelled) {
    QString refused;
    std::unique_ptr<zip_t, ZipCloser> archive(openToRead(zipPath, &refused));
    if (!archive && !refused.isEmpty())
        return failure(localError, QStringLiteral("%1: %2").arg(QFileInfo(zipPath).fileName(), reasonSentence(refused)));
    if (!archive) return failure(invalidArchive);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Checked before the list below reserves room for that many entries.
    if (count > limits.entries)
        return failure(overLimit, QObject::tr("The archive holds more than %1 files.").arg(limits.entries));

    // Every name and size is checked before the first byte is written.
    struct Entry {
        zip_uint64_t index = 0;
        QString path;
        bool folder = false;
        qint64 size = 0;
    };
    QList<Entry> entries;
    entries.reserve(qsizetype(count));
    QSet<QString> files;
    QSet<QString> folders;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const char* raw = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive.get(), index, 0, &system, &attributes);
        const bool folder = raw && QByteArrayView(raw).endsWith('/');
        // Unix attributes name the kind of file: only plain files and folders unpack.
        const unsigned kind = (attributes >> 16) & S_IFMT;
        // The upper 16 bits hold the Unix mode: a link with mode 0120777 gives S_IFLNK and fails
        // the archive. A kind of 0 means that none was recorded, and the entry passes.
        const bool special = system == ZIP_OPSYS_UNIX && kind != 0 && kind != S_IFREG && kind != S_IFDIR;
        const auto path = raw ? safeEntryPath(QString::fromUtf8(raw)) : std::nullopt;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (special || !path || zip_stat_index(archive.get(), index, 0, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE))
            return failure(invalidArchive);
        // Skipped only after its name was checked, so an unsafe name still fails the archive, but
        // before its size is added to the total.
        if (isForeignMetadata(*path)) continue;
        // The cap keeps the sum from overflowing on an absurd declared size, as long as
        // limits.bytes is itself at most half the 64-bit range.
        Entry entry{index, *path, folder, qint64(std::min<zip_uint64_t>(stat.size, INT64_MAX / 2))};
        total += entry.size;
        if (total > limits.bytes)
            return failure(overLimit, QObject::tr("The archive unpacks to more than %1.").arg(sizeText(limits.bytes)));
        // One path may not be a file and a folder, nor be written twice.
        if (!entry.folder && (files.contains(entry.path) || folders.contains(entry.path))) return failure(invalidArchive);
        if (!entry.folder) files.insert(entry.path);
        // Records each folder above the entry: "a/b/c.txt" adds "a/b" and "a", then stops at ".".
        // With "a" already a file, "a/b" fails here; in the opposite order, "a" fails in the check
        // above. A known folder ends the walk, since its parents were recorded with it.
        for (QString parent = entry.folder ? entry.path : QFileInfo(entry.path).path(); parent != u"." && !parent.isEmpty();
             parent = QFileInfo(parent).path()) {
            if (files.contains(parent)) return failure(invalidArchive);
            if (folders.contains(parent)) break;
            folders.insert(parent);
        }
        entries.append(std::move(entry));
    }
    // Small totals are exempt through the floor. The division drops its fraction, so with a ratio
    // of 100 an archive at 100.9 still passes; an empty file size counts as 1 to avoid dividing by
    // zero.
    if (total > limits.ratioFloor && total / std::max<qint64>(QFileInfo(zipPath).size(), 1) > limits.ratio)
        return failure(overLimit, QObject::tr("The archive unpacks to %1, far more than an archive of its size.")
                                      .arg(sizeText(total)));

    const QString root = QDir(target).absolutePath();
    QString reason;
    if (!AtomicFile::makeFolder(root, &reason)) return failure(localError, reason);
    // Measured once the folder exists. A negative answer means the space is unknown, and the check
    // is skipped.
    const qint64 available = limits.freeSpace ? limits.freeSpace(root) : QStorageInfo(root).bytesAvailable();
    if (available >= 0 && total > available)
        return failure(localError, QObject::tr("Not enough free disk space: %1 are needed.").arg(sizeText(total)));

    // Many small files cost more than their bytes: each entry counts 4 KiB.
    const qint64 work = std::max<qint64>(total + qint64(entries.size()) * 4096, 1);
    qint64 done = 0;
    qint64 inflated = 0;
    char buffer[64 * 1024];
    for (const Entry& entry : entries) {
        // Looked at once per entry, so a file already begun is written to its end first.
        if (cancelled && *cancelled) return failure(cancelledCode);
        const QString destination = QDir::cleanPath(root + u'/' + entry.path);
        done += 4096;
        // An entry such as "./" cleans to the target itself, which already exists.
        if (destination == root) continue;
        // The added slash keeps a sibling from matching: "/tmp/ab/x" does not lie under "/tmp/a".
        if (!destination.startsWith(root + u'/')) return failure(invalidArchive);
        if (!AtomicFile::makeFolder(entry.folder ? destination : QFileInfo(destination).absolutePath(), &reason))
            return failure(localError, reason);
        if (entry.folder) continue;
        // NewOnly makes the opening fail on an existing file, so unpacking never overwrites what
        // the target already holds.
        QFile out(destination);
        // Unpacked files become the profile's media on a restore: for their owner only.
        if (QFileInfo(destination).isSymLink() ||
            !out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return failure(localError, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(destination), out.errorString()));
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive.get(), entry.index, 0), zip_fclose);
        if (!file) return failure(invalidArchive);
        zip_int64_t read = 0;
        qint64 written = 0;
        while ((read = zip_fread(file.get(), buffer, sizeof buffer)) > 0) {
            written += read;
            inflated += read;
            // The bytes really inflated count, whatever the headers said.
            if (written > entry.size) return failure(invalidArchive);
            if (inflated > limits.bytes)
                return failure(overLimit, QObject::tr("The archive unpacks to more than %1.").arg(sizeText(limits.bytes)));
            if (out.write(buffer, read) != read)
                return failure(localError, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(destination), out.errorString()));
            done += read;
            if (percent) percent->store(int(std::min<qint64>(done * 100 / work, 100)));
        }
        // Damaged data ends here, including a checksum mismatch, which libzip reports only when it
        // reaches the end of the entry.
        if (read < 0) return failure(invalidArchive);
        // QFile buffers its writes, so a full disk may show only at the flush or the close; both
        // are checked.
        if (!out.flush()) return failure(localError, out.errorString());
        out.close();
        if (out.error() != QFileDevice::NoError) return failure(localError, out.errorString());
    }
    // An archive with only folders or empty files never stores a percentage in the loop, so the
    // end is set here.
    if (percent) percent->store(100);
    return true;
}

}  // namespace nubo
