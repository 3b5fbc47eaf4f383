#include "transfer/ProfileBackup.h"

#include "core/AtomicFile.h"
#include "core/Clip.h"
#include "core/ClipArrayWriter.h"
#include "core/DB.h"
#include "core/ParallelJsonArray.h"
#include "core/WhenFinished.h"
#include "core/ZipArchive.h"
#include "core/WorkerPool.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>

namespace nubo {

namespace {

const QString domain = QStringLiteral("WexaBackup");

Failure failure(int code, const QString& message) { return Failure{domain, code, message}; }

QString megabytes(qint64 bytes) { return QString::number(bytes >> 20); }

// The folders of a profile whose files a restore brings back: the media, the
// builder outputs generated into them, and the PDF outputs.
const QStringList restoredFolders = {DB::attachmentsFolder, DB::attachmentsFolder + QStringLiteral("/Generated"),
                                     QStringLiteral("AIOutputs")};

// A restore unpacked, decoded and with its media in place; the shortcuts are
// applied on the main thread, or the media put back when the profile moved on
// or the user said no.
struct Staged {
    QList<Clip> clips;
    std::optional<QStringList> collections;
    QString profile;
    QString kept;             // what the restore replaces, kept for the user ("Replaced by restore <time>")
    QStringList placed;       // paths below `profile` written by the restore
    QStringList movedAside;   // of those, the paths that held a file before (now below `kept`)
};

// How far a restore has come: the unpacking is most of the work (0-80 %),
// then the lists are read (90 %) and the media placed (100 %).
struct RestoreProgress {
    std::atomic<int> unpacked = 0;   // 0-100 of the unpacking
    std::atomic<int> after = 0;      // set once the unpacking is done
    int percent() const {
        const int later = after.load();
        return later ? later : unpacked.load() * 80 / 100;
    }
};

void rollBack(const Staged& staged) {
    for (const QString& path : staged.placed) QFile::remove(QDir(staged.profile).filePath(path));
    for (const QString& path : staged.movedAside)
        QFile::rename(QDir(staged.kept).filePath(path), QDir(staged.profile).filePath(path));
    if (!staged.kept.isEmpty()) QDir(staged.kept).removeRecursively();
}

// "Replaced by restore <UTC time>" in the profile, not yet created.
QString keptFolder(const QString& profile) {
    const QString base = QDir(profile).filePath(
        QStringLiteral("Replaced by restore ") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")));
    QString folder = base;
    for (int n = 2; QFileInfo::exists(folder) || QFileInfo(folder).isSymLink(); ++n)
        folder = base + QLatin1Char('-') + QString::number(n);
    return folder;
}

// Where a restored shortcut's file is found: in the profile folder the backup
// filled that holds it, or, for a media file, the media folder. An output
// file the backup does not hold keeps its path (it may still be where an
// older version wrote it).
QString restoredPath(const QString& stored, const QString& profile, const QSet<QString>& restored) {
    const QFileInfo info(stored);
    const QString parent = QFileInfo(info.path()).fileName();
    const QString grandParent = QFileInfo(QFileInfo(info.path()).path()).fileName();
    QString folder = DB::attachmentsFolder;
    if (parent == restoredFolders.at(2)) folder = restoredFolders.at(2);
    else if (parent == u"Generated" && grandParent == DB::attachmentsFolder) folder = restoredFolders.at(1);
    const QString relative = folder + QLatin1Char('/') + info.fileName();
    if (folder != DB::attachmentsFolder && !restored.contains(relative)) return stored;
    return QDir(profile).filePath(relative);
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
// and are put back when anything fails or the restore is cancelled. What the
// restore replaces (the shortcut and collection lists it held, media of the same
// names) is kept aside in the profile, as a damaged file is.
Result<Staged> stageRestore(const QString& zipPath, const QString& profile, const QList<Clip>& current,
                            const QStringList& currentCollections, const ProfileBackup::Limits& limits,
                            RestoreProgress& progress, const std::atomic<bool>& cancelled) {
    const QString temporary = QDir(QDir::tempPath()).filePath(QStringLiteral("WexaRestore-") +
                                                              QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto removeTemporary = qScopeGuard([&] { QDir(temporary).removeRecursively(); });
    QString reason;
    if (!AtomicFile::makeFolder(temporary, &reason)) return failure(ProfileBackup::localError, reason);

    const Result<bool> unpack = ProfileBackup::unpackArchive(zipPath, temporary, limits, &progress.unpacked, &cancelled);
    if (!unpack) return unpack.failure();
    const auto source = ZipArchive::firstFolderWith(temporary, DB::clipsFile);
    if (!source) return failure(ProfileBackup::invalidArchive, ProfileBackup::notValidBackup);
    const QString clipsPath = QDir(*source).filePath(DB::clipsFile);
    if (QFileInfo(clipsPath).size() > ProfileBackup::maxListBytes)
        return failure(ProfileBackup::overLimit, QObject::tr("The shortcut list is larger than %1 MB.")
                                                     .arg(megabytes(ProfileBackup::maxListBytes)));
    Staged staged;
    const AtomicFile::Contents contents = AtomicFile::map(clipsPath);
    if (contents.state != AtomicFile::State::Read ||
        !ParallelJsonArray::decode(contents.data, clipFromJson, staged.clips))
        return failure(ProfileBackup::invalidArchive, ProfileBackup::notValidBackup);
    staged.collections = readCollections(QDir(*source).filePath(DB::collectionsFile));
    if (cancelled) return failure(ProfileBackup::cancelledCode, {});
    progress.after = 90;

    staged.profile = profile;
    auto stop = [&](int code, const QString& message) {
        rollBack(staged);
        return failure(code, message);
    };
    const auto keep = [&](const QString& relative) {
        if (staged.kept.isEmpty()) staged.kept = keptFolder(profile);
        return AtomicFile::makeFolder(QFileInfo(QDir(staged.kept).filePath(relative)).path(), &reason);
    };
    // The lists the profile holds now, as the store writes them.
    const auto keepList = [&](const QString& name, const QByteArray& data) {
        return keep(name) && AtomicFile::write(QDir(staged.kept).filePath(name), data, &reason);
    };
    if (!current.isEmpty() && !keepList(DB::clipsFile, encodeClipArray(current)))
        return stop(ProfileBackup::localError, reason);
    if (staged.collections &&
        !keepList(DB::collectionsFile, QJsonDocument(QJsonArray::fromStringList(currentCollections))
                                           .toJson(QJsonDocument::Compact)))
        return stop(ProfileBackup::localError, reason);

    if (!AtomicFile::makeFolder(QDir(profile).filePath(DB::attachmentsFolder), &reason))
        return stop(ProfileBackup::localError, reason);
    QSet<QString> restored;
    for (const QString& folder : restoredFolders) {
        const QFileInfoList items = QDir(QDir(*source).filePath(folder))
                                        .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
        if (!items.isEmpty() && !AtomicFile::makeFolder(QDir(profile).filePath(folder), &reason))
            return stop(ProfileBackup::localError, reason);
        for (const QFileInfo& item : items) {
            const QString relative = folder + QLatin1Char('/') + item.fileName();
            const QString destination = QDir(profile).filePath(relative);
            if (cancelled) return stop(ProfileBackup::cancelledCode, {});
            if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
                if (!keep(relative)) return stop(ProfileBackup::localError, reason);
                if (!QFile::rename(destination, QDir(staged.kept).filePath(relative)))
                    return stop(ProfileBackup::localError,
                                QObject::tr("%1 could not be replaced.").arg(item.fileName()));
                staged.movedAside.append(relative);
            }
            // Across file systems the rename copies, and a full disk fails it here.
            QFile file(item.filePath());
            if (!file.rename(destination)) {
                const QString why = file.errorString();
                QFile::remove(destination);
                return stop(ProfileBackup::localError, why);
            }
            staged.placed.append(relative);
            restored.insert(relative);
        }
    }
    if (cancelled) return stop(ProfileBackup::cancelledCode, {});
    for (Clip& clip : staged.clips)
        for (QString& path : clip.files) path = restoredPath(path, profile, restored);
    progress.after = 100;
    return staged;
}

// True when `zipPath` would be written into `folder` or below it.
bool isInside(const QString& zipPath, const QString& folder) {
    const QString target = QFileInfo(QFileInfo(zipPath).absolutePath()).canonicalFilePath();
    const QString profile = QFileInfo(folder).canonicalFilePath();
    return !target.isEmpty() && !profile.isEmpty() && (target == profile || target.startsWith(profile + u'/'));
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
    ZipArchive archive(zipPath);
    if (!archive.isOpen()) return failure(2, archive.errorString());
    archive.reportProgress(percent);
    if (!archive.addPath(source.absoluteFilePath(), source.fileName(), ZipArchive::Links::skip) || !archive.commit())
        return failure(3, archive.errorString());
    return true;
}

Result<bool> ProfileBackup::unpackArchive(const QString& zipPath, const QString& target, const Limits& limits,
                                          std::atomic<int>* percent, const std::atomic<bool>* cancelled) {
    return ZipArchive::unpack(zipPath, target, limits, percent, cancelled);
}

QTimer* ProfileBackup::watchProgress(std::function<int()> percent, const QString& notice) {
    auto* timer = new QTimer(this);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, [this, percent = std::move(percent), notice, last = 0]() mutable {
        const int now = percent();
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
    QTimer* timer = watchProgress([percent] { return percent->load(); }, {});
    whenFinished(QtConcurrent::run(workerPool(), [folder, zipPath, percent] { return writeArchive(folder, zipPath, percent.get()); }),
                 this, [this, zipPath, done, timer](Result<bool> result) {
                     delete timer;
                     if (result.ok())
                         m_setNotice(QStringLiteral("Backup saved to ") + QFileInfo(zipPath).fileName());
                     else
                         m_setNotice(QStringLiteral("Backup failed: ") +
                                     (result.error().isEmpty() ? QStringLiteral("Nubo could not create the archive.")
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
    auto progress = std::make_shared<RestoreProgress>();
    QTimer* timer = watchProgress([progress] { return progress->percent(); }, notice);
    // What the restore replaces, as the profile holds it now: kept aside before anything changes.
    auto future = QtConcurrent::run(workerPool(), [zipPath, profile = m_db.dir(), current = m_db.clips(),
                                     collections = m_db.collections(), limits = m_limits, progress,
                                     cancelled = m_cancelled] {
        return stageRestore(zipPath, profile, current, collections, limits, *progress, *cancelled);
    });
    whenFinished(future, this, [this, done = std::move(done), timer, cancelled = m_cancelled](Result<Staged> result) {
        delete timer;
        const auto putBack = [this, done](Staged staged) {
            // Whatever was placed goes back, then the next restore may start.
            whenFinished(QtConcurrent::run(workerPool(), [staged = std::move(staged)] { rollBack(staged); }), this,
                         [this, done] { finishRestore(done, false); });
        };
        if (*cancelled) {
            // The profile moved on.
            if (!result.ok()) return finishRestore(done, false);
            return putBack(std::move(result).value());
        }
        if (!result.ok()) {
            m_setNotice(result.failure().code == invalidArchive ? notValidBackup : restoreFailed + result.error());
            return finishRestore(done, false);
        }
        Staged staged = std::move(result).value();
        const qsizetype restored = staged.clips.size();
        const QString kept = QFileInfo(staged.kept).fileName();
        if (m_confirm) {
            QPointer<ProfileBackup> self(this);
            const bool replace = m_confirm(restoreQuestion(restored, m_db.clips().size(), kept));
            if (!self) return rollBack(staged);   // closed while the question was open
            if (*cancelled || !replace) {
                if (!replace) m_setNotice(restoreDeclined);
                return putBack(std::move(staged));
            }
        }
        m_db.setClips(std::move(staged.clips));
        if (staged.collections) m_db.setCollections(*staged.collections);
        m_setNotice(restoredNotice(restored, kept));
        finishRestore(done, true);
    });
}

QString ProfileBackup::restoreQuestion(qsizetype restored, qsizetype current, const QString& keptFolder) {
    QString question = restored == 0 ? tr("This backup holds no shortcuts.")
                                     : tr("This backup holds %1 shortcuts.").arg(restored);
    question += QLatin1Char(' ') + tr("Restoring it replaces the %1 shortcuts you have now.").arg(current);
    if (!keptFolder.isEmpty())
        question += QLatin1Char(' ') +
                    tr("What it replaces is kept in the folder “%1” of your profile.").arg(keptFolder);
    return question;
}

QString ProfileBackup::restoredNotice(qsizetype restored, const QString& keptFolder) {
    QString notice = QStringLiteral("Restored %1 shortcuts and media from backup.").arg(restored);
    if (!keptFolder.isEmpty())
        notice += QLatin1Char(' ') + tr("What it replaced is kept in “%1” in your profile folder.").arg(keptFolder);
    return notice;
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
