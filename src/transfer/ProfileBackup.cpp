#include "transfer/ProfileBackup.h"

#include "core/AtomicFile.h"
#include "core/Clip.h"
#include "core/DB.h"
#include "core/ParallelJsonArray.h"
#include "core/WhenFinished.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStorageInfo>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <memory>
#include <optional>

namespace nubo {

namespace {

const QString domain = QStringLiteral("WexaBackup");

Failure failure(int code, const QString& message) { return Failure{domain, code, message}; }

QString zipError(zip_t* archive) { return QString::fromUtf8(zip_strerror(archive)); }

bool addFolder(zip_t* archive, const QString& folder, const QString& prefix) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) continue;   // links are not the profile's data and may point anywhere
        const QString name = prefix + u'/' + entry.fileName();
        if (entry.isDir()) {
            if (zip_dir_add(archive, (name + u'/').toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0) return false;
            if (!addFolder(archive, entry.filePath(), name)) return false;
        } else if (entry.isFile()) {
            zip_source_t* source = zip_source_file(archive, QFile::encodeName(entry.filePath()).constData(), 0, -1);
            if (!source) return false;
            if (zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
                zip_source_free(source);
                return false;
            }
        }
    }
    return true;
}

// The relative path an entry unpacks to, or no value for a hostile name.
std::optional<QString> safeEntryPath(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(QChar(u'\0'))) return std::nullopt;
    if (name.size() >= 2 && name[1] == u':') return std::nullopt;   // a drive letter
    for (const QString& part : name.split(u'/'))
        if (part == u"..") return std::nullopt;
    return QDir::cleanPath(name);
}

// Pre-order, by name: each folder before its contents, at every depth.
std::optional<QString> firstFolderWith(const QString& root, const QString& file) {
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (QFileInfo::exists(QDir(entry.filePath()).filePath(file))) return entry.filePath();
        if (auto found = firstFolderWith(entry.filePath(), file)) return found;
    }
    return std::nullopt;
}

// Creates `path` and its missing parents, readable by the user only: a backup
// holds every shortcut, and the temporary folder is shared with other users.
bool makePrivatePath(const QString& path, QString& reason) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir()) return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !makePrivatePath(parent, reason)) return false;
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) == 0) return true;
    const int error = errno;
    if (error == EEXIST && QFileInfo(clean).isDir()) return true;
    reason = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(clean), qt_error_string(error));
    return false;
}

QString megabytes(qint64 bytes) { return QString::number(bytes >> 20); }

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// A restore unpacked, decoded and with its media in place; the shortcuts are
// applied on the main thread, or the media put back when the profile moved on.
struct Staged {
    QList<Clip> clips;
    std::optional<QStringList> collections;
    QString media;            // the profile's media folder
    QString aside;            // media of the same name, kept until the restore is applied
    QStringList placed;       // names written into `media`
    QStringList movedAside;   // of those, the names that held a file before
};

void rollBack(const Staged& staged) {
    for (const QString& name : staged.placed) QFile::remove(QDir(staged.media).filePath(name));
    for (const QString& name : staged.movedAside)
        QFile::rename(QDir(staged.aside).filePath(name), QDir(staged.media).filePath(name));
    QDir(staged.aside).removeRecursively();
}

std::optional<QStringList> readCollections(const QString& path) {
    if (QFileInfo(path).size() > ProfileBackup::maxListBytes) return std::nullopt;
    const AtomicFile::Contents contents = AtomicFile::read(path);
    if (contents.state != AtomicFile::State::Read) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(contents.data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QStringList names;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString()) return std::nullopt;
        names.append(value.toString());
    }
    return names;
}

// Everything of a restore that may take long, off the main thread. The
// profile's media change only after the backup was fully unpacked and decoded,
// and are put back when anything fails or the restore is cancelled.
Result<Staged> stageRestore(const QString& zipPath, const QString& profile, const ProfileBackup::Limits& limits,
                            std::atomic<int>& percent, const std::atomic<bool>& cancelled) {
    const QString temporary = QDir(QDir::tempPath()).filePath(QStringLiteral("WexaRestore-") +
                                                              QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto removeTemporary = qScopeGuard([&] { QDir(temporary).removeRecursively(); });
    QString reason;
    if (!makePrivatePath(temporary, reason)) return failure(ProfileBackup::localError, reason);

    const Result<bool> unpack = ProfileBackup::unpackArchive(zipPath, temporary, limits, &percent, &cancelled);
    if (!unpack) return unpack.failure();
    const auto source = firstFolderWith(temporary, DB::clipsFile);
    if (!source) return failure(ProfileBackup::invalidArchive, ProfileBackup::notValidBackup);
    const QString clipsPath = QDir(*source).filePath(DB::clipsFile);
    if (QFileInfo(clipsPath).size() > ProfileBackup::maxListBytes)
        return failure(ProfileBackup::overLimit, QObject::tr("The shortcut list is larger than %1 MB.")
                                                     .arg(megabytes(ProfileBackup::maxListBytes)));
    Staged staged;
    const AtomicFile::Contents contents = AtomicFile::read(clipsPath);
    if (contents.state != AtomicFile::State::Read ||
        !ParallelJsonArray::decode(contents.data, clipFromJson, staged.clips))
        return failure(ProfileBackup::invalidArchive, ProfileBackup::notValidBackup);
    staged.collections = readCollections(QDir(*source).filePath(DB::collectionsFile));
    if (cancelled) return failure(ProfileBackup::cancelledCode, {});

    staged.media = QDir(profile).filePath(DB::attachmentsFolder);
    if (!makePrivatePath(staged.media, reason)) return failure(ProfileBackup::localError, reason);
    staged.aside = QDir(profile).filePath(QStringLiteral(".restore-previous-") +
                                          QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QFileInfoList items = QDir(QDir(*source).filePath(DB::attachmentsFolder))
                                    .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& item : items) {
        const QString destination = QDir(staged.media).filePath(item.fileName());
        auto stop = [&](int code, const QString& message) {
            rollBack(staged);
            return failure(code, message);
        };
        if (cancelled) return stop(ProfileBackup::cancelledCode, {});
        if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
            if (!makePrivatePath(staged.aside, reason)) return stop(ProfileBackup::localError, reason);
            if (!QFile::rename(destination, QDir(staged.aside).filePath(item.fileName())))
                return stop(ProfileBackup::localError,
                            QObject::tr("%1 could not be replaced.").arg(item.fileName()));
            staged.movedAside.append(item.fileName());
        }
        // Across file systems the rename copies, and a full disk fails it here.
        QFile file(item.filePath());
        if (!file.rename(destination)) {
            const QString why = file.errorString();
            QFile::remove(destination);
            return stop(ProfileBackup::localError, why);
        }
        staged.placed.append(item.fileName());
    }
    if (cancelled) {
        rollBack(staged);
        return failure(ProfileBackup::cancelledCode, {});
    }
    for (Clip& clip : staged.clips)
        for (QString& path : clip.files) path = QDir(staged.media).filePath(QFileInfo(path).fileName());
    return staged;
}

// True when `zipPath` would be written into `folder` or below it.
bool isInside(const QString& zipPath, const QString& folder) {
    const QString target = QFileInfo(QFileInfo(zipPath).absolutePath()).canonicalFilePath();
    const QString profile = QFileInfo(folder).canonicalFilePath();
    return !target.isEmpty() && !profile.isEmpty() && (target == profile || target.startsWith(profile + u'/'));
}

void reportArchiveProgress(zip_t*, double done, void* percent) {
    static_cast<std::atomic<int>*>(percent)->store(int(done * 100));
}

}  // namespace

ProfileBackup::ProfileBackup(DB& db, std::function<void(const QString&)> setNotice, QObject* parent)
    : QObject(parent), m_db(db), m_setNotice(std::move(setNotice)) {
    // A restore finishing after a switch of profile must not land in the new one.
    connect(&m_db, &DB::dirChanged, this, [this] {
        if (m_cancelled) m_cancelled->store(true);
    });
}

ProfileBackup::~ProfileBackup() {
    if (m_cancelled) m_cancelled->store(true);
}

QString ProfileBackup::suggestedFileName(const QString& username) {
    return QStringLiteral("Wexa-Backup-") + username + QStringLiteral(".zip");
}

Result<bool> ProfileBackup::writeArchive(const QString& folder, const QString& zipPath, std::atomic<int>* percent) {
    const QFileInfo source(folder);
    if (!source.isDir()) return failure(1, QObject::tr("The profile folder does not exist."));
    int error = 0;
    // libzip writes to a temporary file beside the destination and renames it on close.
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const QString message = QString::fromUtf8(zip_error_strerror(&details));
        zip_error_fini(&details);
        return failure(2, message);
    }
    if (percent) zip_register_progress_callback_with_state(archive, 0.01, reportArchiveProgress, nullptr, percent);
    const QString top = source.fileName();
    if (zip_dir_add(archive, (top + u'/').toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0 ||
        !addFolder(archive, source.absoluteFilePath(), top)) {
        const QString message = zipError(archive);
        zip_discard(archive);
        return failure(3, message);
    }
    if (zip_close(archive) < 0) {
        const QString message = zipError(archive);
        zip_discard(archive);
        return failure(3, message);
    }
    return true;
}

Result<bool> ProfileBackup::unpackArchive(const QString& zipPath, const QString& target, const Limits& limits,
                                          std::atomic<int>* percent, const std::atomic<bool>* cancelled) {
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error));
    if (!archive) return failure(invalidArchive, notValidBackup);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count > limits.entries)
        return failure(overLimit, tr("The backup holds more than %1 files.").arg(limits.entries));

    // Every name and size is checked before the first byte is written.
    struct Entry {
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
        const char* raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive.get(), zip_uint64_t(i), 0, &system, &attributes);
        const bool link = system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
        const auto path = raw ? safeEntryPath(QString::fromUtf8(raw)) : std::nullopt;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (link || !path || zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) < 0 ||
            !(stat.valid & ZIP_STAT_SIZE))
            return failure(invalidArchive, notValidBackup);
        Entry entry{*path, QByteArrayView(raw).endsWith('/'), qint64(std::min<zip_uint64_t>(stat.size, INT64_MAX / 2))};
        total += entry.size;
        if (total > limits.bytes)
            return failure(overLimit, tr("The backup unpacks to more than %1 MB.").arg(megabytes(limits.bytes)));
        // One path may not be a file and a folder, nor be written twice.
        if (!entry.folder && (files.contains(entry.path) || folders.contains(entry.path)))
            return failure(invalidArchive, notValidBackup);
        if (!entry.folder) files.insert(entry.path);
        for (QString parent = entry.folder ? entry.path : QFileInfo(entry.path).path(); parent != u"." && !parent.isEmpty();
             parent = QFileInfo(parent).path()) {
            if (files.contains(parent)) return failure(invalidArchive, notValidBackup);
            if (folders.contains(parent)) break;
            folders.insert(parent);
        }
        entries.append(std::move(entry));
    }
    if (total > limits.ratioFloor && total / std::max<qint64>(QFileInfo(zipPath).size(), 1) > limits.ratio)
        return failure(overLimit, tr("The backup unpacks to %1 MB, far more than a profile backup of its size.")
                                      .arg(megabytes(total)));

    const QString root = QDir(target).absolutePath();
    QString reason;
    if (!makePrivatePath(root, reason)) return failure(localError, reason);
    const qint64 available = QStorageInfo(root).bytesAvailable();
    if (available >= 0 && total > available)
        return failure(localError, tr("Not enough free disk space: the backup needs %1 MB.").arg(megabytes(total)));

    // Many small files cost more than their bytes: each entry counts 4 KiB.
    const qint64 work = std::max<qint64>(total + count * 4096, 1);
    qint64 done = 0;
    char buffer[64 * 1024];
    for (zip_int64_t i = 0; i < count; ++i) {
        if (cancelled && *cancelled) return failure(cancelledCode, {});
        const Entry& entry = entries[qsizetype(i)];
        const QString destination = QDir::cleanPath(root + u'/' + entry.path);
        done += 4096;
        if (destination == root) continue;
        if (!destination.startsWith(root + u'/')) return failure(invalidArchive, notValidBackup);
        if (!makePrivatePath(entry.folder ? destination : QFileInfo(destination).absolutePath(), reason))
            return failure(localError, reason);
        if (entry.folder) continue;
        QFile out(destination);
        if (QFileInfo(destination).isSymLink() || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return failure(localError, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(destination), out.errorString()));
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive.get(), zip_uint64_t(i), 0),
                                                              zip_fclose);
        if (!file) return failure(invalidArchive, notValidBackup);
        zip_int64_t read = 0;
        qint64 written = 0;
        while ((read = zip_fread(file.get(), buffer, sizeof buffer)) > 0) {
            written += read;
            // The sizes were checked against the limits; an entry may not bring more.
            if (written > entry.size) return failure(invalidArchive, notValidBackup);
            if (out.write(buffer, read) != read)
                return failure(localError, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(destination), out.errorString()));
            done += read;
            if (percent) percent->store(int(done * 100 / work));
        }
        if (read < 0) return failure(invalidArchive, notValidBackup);
        if (!out.flush()) return failure(localError, out.errorString());
        out.close();
        if (out.error() != QFileDevice::NoError) return failure(localError, out.errorString());
    }
    if (percent) percent->store(100);
    return true;
}

QTimer* ProfileBackup::watchProgress(std::shared_ptr<std::atomic<int>> percent, const QString& notice) {
    auto* timer = new QTimer(this);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, [this, percent, notice, last = 0]() mutable {
        const int now = percent->load();
        if (now == last) return;
        last = now;
        emit progress(now);
        if (!notice.isEmpty()) m_setNotice(notice + QStringLiteral(" %1%").arg(now));
    });
    timer->start();
    return timer;
}

void ProfileBackup::exportProfileBackup(const QString& zipPath, std::function<void()> done) {
    const QString folder = m_db.dir();
    if (isInside(zipPath, folder)) {
        m_setNotice(QStringLiteral("Backup failed: ") +
                    tr("Choose a folder outside the profile folder; a backup there would hold itself."));
        if (done) done();
        return;
    }
    m_setNotice(QStringLiteral("Creating your backup\u2026"));
    // The archive starts once every change made so far is on disk.
    m_db.whenWritten(0, this, [this, folder, zipPath, done](const QString&) { writeBackup(folder, zipPath, done); });
}

void ProfileBackup::writeBackup(const QString& folder, const QString& zipPath, std::function<void()> done) {
    auto percent = std::make_shared<std::atomic<int>>(0);
    QTimer* timer = watchProgress(percent, {});
    whenFinished(QtConcurrent::run([folder, zipPath, percent] { return writeArchive(folder, zipPath, percent.get()); }),
                 this, [this, zipPath, done, timer](Result<bool> result) {
                     delete timer;
                     if (result.ok())
                         m_setNotice(QStringLiteral("Backup saved to ") + QFileInfo(zipPath).fileName());
                     else
                         m_setNotice(QStringLiteral("Backup failed: ") +
                                     (result.error().isEmpty() ? QStringLiteral("Wexa could not create the archive.")
                                                               : result.error()));
                     if (done) done();
                 });
}

void ProfileBackup::importProfileBackup(const QString& zipPath, std::function<void(bool)> done) {
    // Two restores at once would move each other's media aside.
    if (m_restoring) {
        m_waiting.append({zipPath, std::move(done)});
        return;
    }
    startRestore(zipPath, std::move(done));
}

void ProfileBackup::startRestore(const QString& zipPath, std::function<void(bool)> done) {
    m_restoring = true;
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    const QString notice = tr("Restoring your backup\u2026");
    m_setNotice(notice);
    auto percent = std::make_shared<std::atomic<int>>(0);
    QTimer* timer = watchProgress(percent, notice);
    auto future = QtConcurrent::run([zipPath, profile = m_db.dir(), limits = m_limits, percent, cancelled = m_cancelled] {
        return stageRestore(zipPath, profile, limits, *percent, *cancelled);
    });
    whenFinished(future, this, [this, done = std::move(done), timer, cancelled = m_cancelled](Result<Staged> result) {
        delete timer;
        if (*cancelled) {
            // The profile moved on: whatever was placed goes back, then the next restore may start.
            if (!result.ok()) return finishRestore(done, false);
            whenFinished(QtConcurrent::run([staged = std::move(result).value()] { rollBack(staged); }), this,
                         [this, done] { finishRestore(done, false); });
            return;
        }
        if (!result.ok()) {
            m_setNotice(result.failure().code == invalidArchive ? notValidBackup : restoreFailed + result.error());
            return finishRestore(done, false);
        }
        Staged staged = std::move(result).value();
        const qsizetype restored = staged.clips.size();
        m_db.setClips(std::move(staged.clips));
        if (staged.collections) m_db.setCollections(*staged.collections);
        m_setNotice(QStringLiteral("Restored %1 shortcuts and media from backup.").arg(restored));
        whenFinished(QtConcurrent::run([aside = staged.aside] { QDir(aside).removeRecursively(); }), this,
                     [this, done] { finishRestore(done, true); });
    });
}

void ProfileBackup::finishRestore(const std::function<void(bool)>& done, bool restored) {
    m_restoring = false;
    m_cancelled.reset();
    if (done) done(restored);
    if (!m_restoring && !m_waiting.isEmpty()) {
        auto [path, next] = m_waiting.takeFirst();
        startRestore(path, std::move(next));
    }
}

}  // namespace nubo
