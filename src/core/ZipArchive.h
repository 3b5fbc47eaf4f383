#pragma once

#include "core/AtomicFile.h"
#include "core/Result.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct zip;
struct zip_source;

namespace nubo {

// What an archive may unpack to. The defaults are far above any real profile
// or package and keep a hostile zip from filling the disk.
struct ZipLimits {
    qint64 entries = 250'000;
    // Bytes actually inflated, counted while writing: headers may lie.
    qint64 bytes = qint64(16) << 30;
    // Deflate reaches about 1000:1 on repeated bytes; real archives stay far
    // below this ratio once they hold more than `ratioFloor` bytes.
    qint64 ratio = 200;
    qint64 ratioFloor = qint64(64) << 20;
    // The bytes free where the archive unpacks; without it, the disk's own.
    std::function<qint64(const QString& folder)> freeSpace{};
};

// The one place that reads and writes zip files. An instance writes one
// archive, streaming each file from its source (no staging copy); the archive
// appears at its path only when commit() succeeds, as a file only its owner
// may read (what Nubo zips is the user's own data). The static unpack() is the
// one safe way in for archives of unknown origin.
class ZipArchive {
public:
    enum class Mode { replace, exclusive };
    // What a tree walk does with symbolic links: folders behind links are
    // never followed, so a walk cannot recurse forever.
    enum class Links { skip, followFiles };
    enum class Compression { deflate, store };
    // Failure codes of unpack(). An invalid archive carries no message: each
    // caller names its own kind of file.
    enum Code { invalidArchive = 5, localError = 6, overLimit = 7, cancelledCode = 8 };
    static inline const QString domain = QStringLiteral("ZipArchive");

    explicit ZipArchive(const QString& path, Mode mode = Mode::replace);
    ~ZipArchive();   // an archive that was not committed is discarded
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return m_archive != nullptr; }
    QString errorString() const { return m_error; }

    bool addFolder(const QString& entry);
    bool addFile(const QString& entry, const QString& path, Compression compression = Compression::deflate);
    bool addData(const QString& entry, const QByteArray& data, Compression compression = Compression::deflate);
    // `path` under `entry`: a file, or a folder with everything in it, each
    // folder before its contents, by name.
    bool addPath(const QString& path, const QString& entry, Links links);
    // 0-100 while commit() writes.
    void reportProgress(std::atomic<int>* percent);
    // commit() gives up, writing nothing, once `cancelled` is set.
    void cancelWhen(const std::atomic<bool>* cancelled);
    // Writes the archive, hidden beside its path, and renames it into place:
    // in Mode::exclusive only while nothing has that name.
    bool commit();

    // Unpacks into `target`, entry by entry straight to files. The whole
    // archive is refused before anything is written when an entry is absolute,
    // climbs out with "..", holds a backslash or a drive letter, is a link or a
    // special file, when a path is both a file and a folder, or when the
    // archive exceeds `limits` or the free space. "__MACOSX/" and "._*"
    // entries are skipped. Folders are created readable by the user only. A
    // write error is a Failure with code `localError` and the system's reason;
    // so is an archive there that cannot be read or is no regular file, named
    // ("Backup.zip: it is a pipe, not a file."). A missing one is invalid.
    // The caller owns `target` and removes it, whatever the result.
    static Result<bool> unpack(const QString& zipPath, const QString& target, const ZipLimits& limits = {},
                               std::atomic<int>* percent = nullptr, const std::atomic<bool>* cancelled = nullptr);

    // The archive at `path` opened read-only by libzip (zip_discard() ends
    // it), or null. libzip is handed the file as the one rule for files
    // someone else names opened it (RegularFile): zip_open's own look said
    // only "Operation not supported" of a pipe, and one put in the file's
    // place after that look would hold its open for good. `refused`, when
    // given, says why a file that is there was not opened ("it is a pipe, not
    // a file", the system's reason); it stays empty for a missing file or one
    // that is no zip.
    static ::zip* openToRead(const QString& path, QString* refused = nullptr);

    // The relative path an entry unpacks to, or no value for a hostile name.
    static std::optional<QString> safeEntryPath(const QString& name);
    // The first folder under `root` holding `file`, visiting folders before
    // their contents, by name.
    static std::optional<QString> firstFolderWith(const QString& root, const QString& file);

private:
    bool add(const QString& entry, ::zip_source* source, Compression compression);
    // Where the archive is written until it takes its name.
    QString built() const;

    ::zip* m_archive = nullptr;
    QString m_path;
    Mode m_mode;
    QString m_error;
    std::unique_ptr<AtomicFile::UnfinishedFolder> m_folder;
};

}  // namespace nubo
