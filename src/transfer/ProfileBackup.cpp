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
#include <QPointer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>
#include <zip.h>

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

}  // namespace

ProfileBackup::ProfileBackup(DB& db, std::function<void(const QString&)> setNotice, QObject* parent)
    : QObject(parent), m_db(db), m_setNotice(std::move(setNotice)) {}

QString ProfileBackup::suggestedFileName(const QString& username) {
    return QStringLiteral("Wexa-Backup-") + username + QStringLiteral(".zip");
}

Result<bool> ProfileBackup::writeArchive(const QString& folder, const QString& zipPath) {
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

Result<bool> ProfileBackup::unpackArchive(const QString& zipPath, const QString& target) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    if (!archive) return failure(4, notValidBackup);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    QList<QString> paths;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes);
        const bool link = system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
        const auto path = raw ? safeEntryPath(QString::fromUtf8(raw)) : std::nullopt;
        if (link || !path) {
            zip_discard(archive);
            return failure(5, notValidBackup);
        }
        paths.append(*path);
    }
    const QString root = QDir(target).absolutePath();
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        const QString destination = QDir::cleanPath(root + u'/' + paths[i]);
        if (destination == root) continue;
        if (!destination.startsWith(root + u'/')) {
            zip_discard(archive);
            return failure(5, notValidBackup);
        }
        if (name.endsWith(u'/')) {
            if (!QDir().mkpath(destination)) break;
            continue;
        }
        QDir().mkpath(QFileInfo(destination).absolutePath());
        zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        QFile out(destination);
        if (!entry || QFileInfo(destination).isSymLink() || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (entry) zip_fclose(entry);
            zip_discard(archive);
            return failure(6, notValidBackup);
        }
        char buffer[64 * 1024];
        zip_int64_t read = 0;
        bool written = true;
        while ((read = zip_fread(entry, buffer, sizeof buffer)) > 0)
            written = written && out.write(buffer, read) == read;
        zip_fclose(entry);
        if (read < 0 || !written) {
            zip_discard(archive);
            return failure(6, notValidBackup);
        }
    }
    zip_discard(archive);
    return true;
}

void ProfileBackup::exportProfileBackup(const QString& zipPath, std::function<void()> done) {
    m_setNotice(QStringLiteral("Creating your backup\u2026"));
    const QString folder = m_db.dir();
    whenFinished(QtConcurrent::run([folder, zipPath] { return writeArchive(folder, zipPath); }), this,
                 [this, zipPath, done](Result<bool> result) {
                     if (result.ok())
                         m_setNotice(QStringLiteral("Backup saved to ") + QFileInfo(zipPath).fileName());
                     else
                         m_setNotice(QStringLiteral("Backup failed: ") +
                                     (result.error().isEmpty() ? QStringLiteral("Wexa could not create the archive.")
                                                               : result.error()));
                     if (done) done();
                 });
}

bool ProfileBackup::importProfileBackup(const QString& zipPath) {
    QDir temporary(QDir(QDir::tempPath()).filePath(QStringLiteral("WexaRestore-") +
                                                   QUuid::createUuid().toString(QUuid::WithoutBraces)));
    QDir().mkpath(temporary.path());
    auto stop = [&](const QString& message) {
        m_setNotice(message);
        temporary.removeRecursively();
        return false;
    };

    if (!unpackArchive(zipPath, temporary.path())) return stop(notValidBackup);
    const auto source = firstFolderWith(temporary.path(), DB::clipsFile);
    if (!source) return stop(notValidBackup);
    const AtomicFile::Contents contents = AtomicFile::read(QDir(*source).filePath(DB::clipsFile));
    QList<Clip> clips;
    if (contents.state != AtomicFile::State::Read || !ParallelJsonArray::decode(contents.data, clipFromJson, clips))
        return stop(notValidBackup);

    const QString media = QDir(m_db.dir()).filePath(DB::attachmentsFolder);
    if (!QDir().mkpath(media)) return stop(QStringLiteral("Restore failed: ") + tr("The media folder could not be created."));

    // Media of the same name are moved aside, not deleted, so a failed copy can
    // put the profile back as it was.
    const QString aside = QDir(m_db.dir()).filePath(QStringLiteral(".restore-previous-") +
                                                    QUuid::createUuid().toString(QUuid::WithoutBraces));
    QStringList copied;
    QStringList movedAside;
    auto rollBack = [&] {
        for (const QString& path : copied) QFile::remove(path);
        for (const QString& name : movedAside) QFile::rename(QDir(aside).filePath(name), QDir(media).filePath(name));
        QDir(aside).removeRecursively();
    };
    const QFileInfoList items = QDir(QDir(*source).filePath(DB::attachmentsFolder))
                                    .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& item : items) {
        const QString destination = QDir(media).filePath(item.fileName());
        if (QFileInfo::exists(destination)) {
            if (!QDir().mkpath(aside) || !QFile::rename(destination, QDir(aside).filePath(item.fileName()))) {
                rollBack();
                return stop(QStringLiteral("Restore failed: ") + tr("%1 could not be replaced.").arg(item.fileName()));
            }
            movedAside.append(item.fileName());
        }
        QFile file(item.filePath());
        if (!file.copy(destination)) {
            const QString reason = file.errorString();
            rollBack();
            return stop(QStringLiteral("Restore failed: ") + reason);
        }
        copied.append(destination);
    }

    for (Clip& clip : clips)
        for (QString& path : clip.files) path = QDir(media).filePath(QFileInfo(path).fileName());
    const qsizetype restored = clips.size();
    m_db.setClips(std::move(clips));

    const AtomicFile::Contents collections = AtomicFile::read(QDir(*source).filePath(DB::collectionsFile));
    if (collections.state == AtomicFile::State::Read) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(collections.data, &error);
        if (error.error == QJsonParseError::NoError && document.isArray()) {
            QStringList names;
            bool allTexts = true;
            for (const QJsonValue& value : document.array()) {
                allTexts = allTexts && value.isString();
                names.append(value.toString());
            }
            if (allTexts) m_db.setCollections(names);
        }
    }

    QDir(aside).removeRecursively();
    m_setNotice(QStringLiteral("Restored %1 shortcuts and media from backup.").arg(restored));
    temporary.removeRecursively();
    return true;
}

}  // namespace nubo
