#include "transfer/ProfileBackup.h"

#include "core/AtomicFile.h"
#include "core/Clip.h"
#include "core/ClipArrayWriter.h"
#include "core/CountText.h"
#include "core/DB.h"
#include "core/ParallelJsonArray.h"
#include "core/ReasonText.h"
#include "core/RegularFile.h"
#include "core/RunningWrite.h"
#include "core/SayOnceWritten.h"
#include "core/StoredJson.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "core/ZipArchive.h"
#include "ui/IsolatedText.h"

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
#include <QScopeGuard>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>

namespace nubo {

// A restore unpacked and decoded in its staging folder, outside the profile.
// Nothing of the profile has changed yet: that waits for the user's yes.
struct StagedRestore {
    QList<Clip> clips;
    std::optional<QStringList> collections;
    QString folder;              // the staging folder, removed once the restore ends
    QString source;              // the backup's profile folder inside it
    QStringList media;           // paths of the backup's media, relative to `source`
    bool replacesMedia = false;  // a profile file has the name of one of `media`
};

namespace {

const QString domain = QStringLiteral("WexaBackup");

Failure failure(int code, const QString& message) { return Failure{domain, code, message}; }

QString megabytes(qint64 bytes) { return QString::number(bytes >> 20); }

// The folders of a profile whose files a restore brings back: the media, the
// builder outputs generated into them, and the PDF outputs.
const QStringList restoredFolders = {DB::attachmentsFolder, DB::attachmentsFolder + QStringLiteral("/Generated"),
                                     QStringLiteral("AIOutputs")};

// What placing a staged restore changed in the profile, for a roll-back.
struct Placed {
    QString profile;
    QString kept;             // what the restore replaced, kept for the user ("Replaced by restore <time>")
    QStringList placed;       // paths below `profile` written by the restore
    QStringList movedAside;   // of those, the paths that held a file before (now below `kept`)
};

// How far a restore has come: the unpacking is most of the work (0-80 %),
// then the lists are read (90 %) and the media listed (100 %).
struct RestoreProgress {
    std::atomic<int> unpacked = 0;   // 0-100 of the unpacking
    std::atomic<int> after = 0;      // set once the unpacking is done
    int percent() const {
        const int later = after.load();
        return later ? later : unpacked.load() * 80 / 100;
    }
};

// Where restores stage their backups: in the data folder, so that moving the
// media into a profile is a rename, and outside every profile, so that a
// restore nobody agreed to leaves the profile as it was.
QString stagingRoot() { return QDir(DB::defaultDataFolder()).filePath(QStringLiteral(".restore-staging")); }

// The staging root goes once no restore stages in it: only that folder, and
// only while it is empty.
void removeEmptyStagingRoot() { QDir().rmdir(stagingRoot()); }

void rollBack(const Placed& placed) {
    for (const QString& path : placed.placed) QFile::remove(QDir(placed.profile).filePath(path));
    for (const QString& path : placed.movedAside)
        QFile::rename(QDir(placed.kept).filePath(path), QDir(placed.profile).filePath(path));
    if (!placed.kept.isEmpty()) QDir(placed.kept).removeRecursively();
}

bool existsOrLinks(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// "Replaced by restore <UTC time>" in the profile, not yet created.
QString keptFolder(const QString& profile) {
    const QString base = QDir(profile).filePath(
        QStringLiteral("Replaced by restore ") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")));
    QString folder = base;
    for (int n = 2; existsOrLinks(folder); ++n)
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
    const AtomicFile::Contents contents = AtomicFile::read(path, ProfileBackup::maxListBytes);
    if (contents.state != AtomicFile::State::Read) return std::nullopt;
    const QJsonDocument document = storedJson(contents.data).value_or(QJsonDocument());
    if (!document.isArray()) return std::nullopt;
    QStringList names;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString()) return std::nullopt;
        names.append(value.toString());
    }
    return names;
}

// Everything of a restore that may take long before the question, off the
// main thread: the backup is unpacked into `folder` and decoded there, and
// its shortcuts are pointed at where their files will be in `profile`.
// Nothing is written to the profile; on a failure the folder is removed.
Result<StagedRestore> stageRestore(const QString& zipPath, const QString& folder, const QString& profile,
                            const ProfileBackup::Limits& limits, RestoreProgress& progress,
                            const std::atomic<bool>& cancelled) {
    auto removeFolder = qScopeGuard([&] { QDir(folder).removeRecursively(); });
    QString reason;
    if (!AtomicFile::makeFolder(folder, &reason)) return failure(ProfileBackup::localError, reason);

    const Result<bool> unpack = ProfileBackup::unpackArchive(zipPath, folder, limits, &progress.unpacked, &cancelled);
    if (!unpack) return unpack.failure();
    const auto source = ZipArchive::firstFolderWith(folder, DB::clipsFile);
    if (!source) return failure(ProfileBackup::invalidArchive, ProfileBackup::notValidBackup);
    const QString clipsPath = QDir(*source).filePath(DB::clipsFile);
    if (QFileInfo(clipsPath).size() > ProfileBackup::maxListBytes)
        return failure(ProfileBackup::overLimit, QObject::tr("The shortcut list is larger than %1 MB.")
                                                     .arg(megabytes(ProfileBackup::maxListBytes)));
    StagedRestore staged;
    staged.folder = folder;
    staged.source = *source;
    {
        const AtomicFile::Contents contents = AtomicFile::map(clipsPath, ProfileBackup::maxListBytes);
        if (contents.state != AtomicFile::State::Read ||
            !ParallelJsonArray::decode(contents.data, clipFromJson, staged.clips) || !contents.intact())
            return failure(ProfileBackup::invalidArchive, ProfileBackup::notValidBackup);
    }
    staged.collections = readCollections(QDir(*source).filePath(DB::collectionsFile));
    if (cancelled) return failure(ProfileBackup::cancelledCode, {});
    progress.after = 90;

    for (const QString& restoredFolder : restoredFolders) {
        const QFileInfoList items = QDir(QDir(*source).filePath(restoredFolder))
                                        .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo& item : items) {
            const QString relative = restoredFolder + QLatin1Char('/') + item.fileName();
            staged.media.append(relative);
            if (!staged.replacesMedia) staged.replacesMedia = existsOrLinks(QDir(profile).filePath(relative));
        }
    }
    const QSet<QString> restored(staged.media.cbegin(), staged.media.cend());
    for (Clip& clip : staged.clips)
        for (QString& path : clip.files) path = restoredPath(path, profile, restored);
    if (cancelled) return failure(ProfileBackup::cancelledCode, {});
    progress.after = 100;
    removeFolder.dismiss();
    return staged;
}

// After the user's yes, off the main thread: what the restore replaces (the
// shortcut and collection lists the profile holds, media of the same names) is
// kept aside in `kept`, as a damaged file is, and the staged media move in. On a
// failure everything is put back.
Result<Placed> placeRestore(const StagedRestore& staged, const QString& profile, const QString& kept,
                            const QList<Clip>& current, const QStringList& currentCollections) {
    Placed placed;
    placed.profile = profile;
    QString reason;
    auto stop = [&](const QString& message) {
        rollBack(placed);
        return failure(ProfileBackup::localError, message);
    };
    const auto keep = [&](const QString& relative) {
        placed.kept = kept;
        return AtomicFile::makeFolder(QFileInfo(QDir(kept).filePath(relative)).path(), &reason);
    };
    // The lists the profile holds now, as the store writes them.
    const auto keepList = [&](const QString& name, const QByteArray& data) {
        return keep(name) && AtomicFile::write(QDir(kept).filePath(name), data, &reason);
    };
    if (!current.isEmpty() && !keepList(DB::clipsFile, encodeClipArray(current))) return stop(reason);
    if (staged.collections &&
        !keepList(DB::collectionsFile, QJsonDocument(QJsonArray::fromStringList(currentCollections))
                                           .toJson(QJsonDocument::Compact)))
        return stop(reason);

    if (!AtomicFile::makeFolder(QDir(profile).filePath(DB::attachmentsFolder), &reason)) return stop(reason);
    for (const QString& relative : staged.media) {
        const QString destination = QDir(profile).filePath(relative);
        if (!AtomicFile::makeFolder(QFileInfo(destination).path(), &reason)) return stop(reason);
        if (existsOrLinks(destination)) {
            if (!keep(relative)) return stop(reason);
            if (!QFile::rename(destination, QDir(kept).filePath(relative)))
                return stop(QObject::tr("%1 could not be replaced.").arg(isolatedText(QFileInfo(relative).fileName())));
            placed.movedAside.append(relative);
        }
        // Across file systems the rename copies, and a full disk fails it here.
        // That copy would wait for good on a pipe put in the file's place.
        const QString staging = QDir(staged.source).filePath(relative);
        if (const QString refused = RegularFile::refusal(staging); !refused.isEmpty())
            return stop(QStringLiteral("%1: %2").arg(QFileInfo(relative).fileName(), reasonSentence(refused)));
        QFile file(staging);
        if (!file.rename(destination)) {
            const QString why = file.errorString();
            QFile::remove(destination);
            return stop(why);
        }
        placed.placed.append(relative);
    }
    return placed;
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
    // A restore the process did not live to finish (killed at the question or
    // while unpacking) left its staging folder; no restore runs yet.
    const QDir root(stagingRoot());
    const QStringList leftovers = root.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (leftovers.isEmpty()) {
        removeEmptyStagingRoot();
        return;
    }
    whenFinished(QtConcurrent::run(workerPool(),
                                   [root, leftovers] {
                                       for (const QString& name : leftovers) QDir(root.filePath(name)).removeRecursively();
                                   }),
                 this, [this] {
                     if (!m_restoring) removeEmptyStagingRoot();   // else the restore's end takes it
                 });
}

ProfileBackup::~ProfileBackup() {
    if (m_cancelled) m_cancelled->store(true);
}

QString ProfileBackup::suggestedFileName(const QString& username) {
    return QStringLiteral("Nubo-Backup-") + username + QStringLiteral(".zip");
}

Result<bool> ProfileBackup::writeArchive(const QString& folder, const QString& zipPath, std::atomic<int>* percent,
                                         const std::atomic<bool>* cancelled) {
    const QFileInfo source(folder);
    if (!source.isDir()) return failure(1, QObject::tr("The profile folder does not exist."));
    ZipArchive archive(zipPath);
    if (!archive.isOpen()) return failure(2, AtomicFile::chosenNotWritten(zipPath, archive.errorString()));
    archive.reportProgress(percent);
    archive.cancelWhen(cancelled);
    if (!archive.addPath(source.absoluteFilePath(), source.fileName(), ZipArchive::Links::skip) || !archive.commit())
        return failure(3, AtomicFile::chosenNotWritten(zipPath, archive.errorString()));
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
    // A quit from here on lets the archive end, or names it as not saved.
    auto write = std::make_shared<RunningWrite>(zipPath);
    // The archive starts once every change made so far is on disk. A file whose
    // last write failed is written again first: the backup holds what the window
    // shows, or names the file it could not save.
    m_db.whenWritten(0, this, [this, folder, write, done](const QString&) {
        const FileQueue::Mark before = m_db.writeMark();
        m_db.writeFailedAgain();
        m_db.whenWritten(before, this, [this, folder, write, done](const QString& failure) {
            if (failure.isEmpty()) return writeBackup(folder, write, done);
            m_setNotice(QStringLiteral("Backup failed: ") + DB::saveFailedMessage(failure));
            if (done) done();
        });
    });
}

void ProfileBackup::writeBackup(const QString& folder, const std::shared_ptr<RunningWrite>& write,
                                std::function<void()> done) {
    const QString zipPath = write->path();
    auto percent = std::make_shared<std::atomic<int>>(0);
    QTimer* timer = watchProgress([percent] { return percent->load(); }, {});
    whenFinished(QtConcurrent::run(workerPool(), [folder, write, percent] {
                     Result<bool> result = failure(cancelledCode, QObject::tr("Nubo quit before the backup was whole."));
                     write->run([&] {
                         result = writeArchive(folder, write->path(), percent.get(), &write->stopped());
                         return result.ok();
                     });
                     return result;
                 }),
                 this, [this, zipPath, done, timer](Result<bool> result) {
                     delete timer;
                     if (result.ok())
                         m_setNotice(QStringLiteral("Backup saved to ") + isolatedText(QFileInfo(zipPath).fileName()));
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
    const QString profile = m_db.dir();
    const QString folder = QDir(stagingRoot()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    auto future = QtConcurrent::run(workerPool(), [zipPath, folder, profile, limits = m_limits, progress,
                                                   cancelled = m_cancelled] {
        return stageRestore(zipPath, folder, profile, limits, *progress, *cancelled);
    });
    whenFinished(future, this, [this, done = std::move(done), timer, profile, cancelled = m_cancelled](
                                   Result<StagedRestore> result) mutable {
        delete timer;
        // A restore finishing after a switch of profile must not land in the new one.
        const auto movedOn = [this, profile, cancelled] { return *cancelled || m_db.dir() != profile; };
        const auto discard = [this](const StagedRestore& staged, std::function<void(bool)> done) {
            endRestore(staged.folder, std::move(done), false);
        };
        if (!result.ok()) {
            if (!movedOn())
                m_setNotice(result.failure().code == invalidArchive ? notValidBackup : restoreFailed + result.error());
            return finishRestore(done, false);
        }
        StagedRestore staged = std::move(result).value();
        if (movedOn()) return discard(staged, done);
        // Named in the question; created only when the restore goes on.
        const bool replaces = !m_db.clips().isEmpty() || staged.collections || staged.replacesMedia;
        const QString kept = replaces ? keptFolder(profile) : QString();
        if (m_confirm) {
            QPointer<ProfileBackup> self(this);
            const bool replace =
                m_confirm(restoreQuestion(staged.clips.size(), m_db.clips().size(), QFileInfo(kept).fileName()));
            // Closed while the question was open: the staged backup goes, the profile never changed.
            if (!self) {
                workerPool()->start([folder = staged.folder] {
                    QDir(folder).removeRecursively();
                    removeEmptyStagingRoot();
                });
                return;
            }
            if (movedOn()) return discard(staged, done);
            if (!replace) {
                m_setNotice(restoreDeclined);
                return discard(staged, done);
            }
        }
        if (!m_db.isLoaded()) {
            m_setNotice(restoreFailed + DB::notLoadedReason());
            return discard(staged, done);
        }
        placeAndStore(std::move(staged), profile, kept, std::move(done));
    });
}

void ProfileBackup::placeAndStore(StagedRestore staged, const QString& profile, const QString& kept,
                                  std::function<void(bool)> done) {
    auto place = [staged, profile, kept, current = m_db.clips(), collections = m_db.collections()] {
        return placeRestore(staged, profile, kept, current, collections);
    };
    whenFinished(QtConcurrent::run(workerPool(), std::move(place)), this,
                 [this, staged = std::move(staged), profile, done = std::move(done),
                  cancelled = m_cancelled](Result<Placed> result) mutable {
                     if (!result.ok()) {
                         m_setNotice(restoreFailed + result.error());
                         return endRestore(staged.folder, std::move(done), false);
                     }
                     const Placed placed = std::move(result).value();
                     if (*cancelled || m_db.dir() != profile || !m_db.isLoaded()) {
                         // The profile moved on while the media moved in: they go back before the next restore.
                         whenFinished(QtConcurrent::run(workerPool(), [placed] { rollBack(placed); }), this,
                                      [this, folder = staged.folder, done = std::move(done)]() mutable {
                                          endRestore(folder, std::move(done), false);
                                      });
                         return;
                     }
                     const qsizetype restored = staged.clips.size();
                     const FileQueue::Mark before = m_db.writeMark();
                     m_db.setClips(std::move(staged.clips));
                     if (staged.collections) m_db.setCollections(*staged.collections);
                     // Restored only once the store has the lists on disk; a refused write is said instead.
                     sayOnceWritten(m_db, before, this, restoredNotice(restored, QFileInfo(placed.kept).fileName()),
                                    [this, folder = staged.folder, done = std::move(done)](const QString& text,
                                                                                          bool written) mutable {
                                        m_setNotice(text);
                                        endRestore(folder, std::move(done), written);
                                    });
                 });
}

QString ProfileBackup::restoreQuestion(qsizetype restored, qsizetype current, const QString& keptFolder) {
    QString question = restored == 0 ? tr("This backup holds no shortcuts.")
                                     : tr("This backup holds %1.").arg(countText(restored, QStringLiteral("shortcut")));
    question += QLatin1Char(' ') + tr("Restoring it replaces the %1 you have now.").arg(countText(current, QStringLiteral("shortcut")));
    if (!keptFolder.isEmpty())
        question += QLatin1Char(' ') +
                    tr("What it replaces is kept in the folder “%1” of your profile.").arg(keptFolder);
    return question;
}

QString ProfileBackup::restoredNotice(qsizetype restored, const QString& keptFolder) {
    QString notice = QStringLiteral("Restored %1 and media from backup.").arg(countText(restored, QStringLiteral("shortcut")));
    if (!keptFolder.isEmpty())
        notice += QLatin1Char(' ') + tr("What it replaced is kept in “%1” in your profile folder.").arg(keptFolder);
    return notice;
}

void ProfileBackup::endRestore(const QString& staging, std::function<void(bool)> done, bool restored) {
    whenFinished(QtConcurrent::run(workerPool(), [staging] { QDir(staging).removeRecursively(); }), this,
                 [this, done = std::move(done), restored] { finishRestore(done, restored); });
}

void ProfileBackup::finishRestore(const std::function<void(bool)>& done, bool restored) {
    m_restoring = false;
    // Every way out ends here, its staged folder already gone, before the next restore stages.
    removeEmptyStagingRoot();
    m_cancelled.reset();
    if (done) done(restored);
    if (!m_restoring && !m_waiting.isEmpty()) {
        auto [path, next] = m_waiting.takeFirst();
        startRestore(path, std::move(next));
    }
}

}  // namespace nubo
