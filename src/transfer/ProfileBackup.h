#pragma once

#include "core/Result.h"
#include "core/ZipArchive.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;

namespace nubo {

class DB;
class RunningWrite;
struct StagedRestore;

using BackupLimits = ZipLimits;

// "Export backup…" and "Import backup…": the whole profile folder as one zip
// (one top-level folder named like the profile folder), and its restore of the
// shortcuts, the collection list and the media. The main window asks for the
// file and passes its path here. Both run in the background; the window only
// sees the notice line and the progress signal.
class ProfileBackup : public QObject {
    Q_OBJECT
public:
    static inline const QString notValidBackup = QStringLiteral("This file is not a valid Nubo backup.");
    static inline const QString restoreFailed = QStringLiteral("Restore failed: ");
    static inline const QString restoreDeclined = QStringLiteral("Restore canceled. Nothing was changed.");
    // Asks the user a yes-or-no question; true to go on.
    using Confirm = std::function<bool(const QString& question)>;

    using Limits = BackupLimits;
    // clips.json and collections.json are read whole and decoded in memory.
    static constexpr qint64 maxListBytes = qint64(256) << 20;

    ProfileBackup(DB& db, std::function<void(const QString&)> setNotice, QObject* parent = nullptr);
    ~ProfileBackup() override;

    static QString suggestedFileName(const QString& username);

    // Writes the archive in the background and reports on the main thread;
    // `done` runs after the report. A destination inside the profile folder is
    // refused: the archive would hold itself and every older backup.
    void exportProfileBackup(const QString& zipPath, std::function<void()> done = {});
    // Unpacks, checks and stages the backup in the background, in a folder of
    // the data folder outside every profile; `done` runs on the main thread with
    // true once the store has written the restored lists. Nothing of the profile
    // changes before the user, told how many shortcuts the backup brings, says
    // yes: not on a failure, not when the profile was switched meanwhile, not on
    // a no, nor when the process ends at the question (the next start removes
    // what staging left). What a restore replaces (the lists and same-named
    // media) is kept in a "Replaced by restore <time>" folder of the profile.
    // A second restore waits for the first.
    void importProfileBackup(const QString& zipPath, std::function<void(bool)> done = {});

    // The archive is committed in one rename: a failure, or `cancelled` set
    // while it is written, leaves no half file.
    static Result<bool> writeArchive(const QString& folder, const QString& zipPath,
                                     std::atomic<int>* percent = nullptr,
                                     const std::atomic<bool>* cancelled = nullptr);
    // ZipArchive::unpack with the backup's limits.
    static Result<bool> unpackArchive(const QString& zipPath, const QString& target, const Limits& limits = {},
                                      std::atomic<int>* percent = nullptr,
                                      const std::atomic<bool>* cancelled = nullptr);
    enum Code {
        invalidArchive = ZipArchive::invalidArchive,
        localError = ZipArchive::localError,
        overLimit = ZipArchive::overLimit,
        cancelledCode = ZipArchive::cancelledCode,
    };

    void setLimits(const Limits& limits) { m_limits = limits; }
    // The question asked before a restore replaces anything; without one the restore goes on.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    static QString restoreQuestion(qsizetype restored, qsizetype current, const QString& keptFolder);
    static QString restoredNotice(qsizetype restored, const QString& keptFolder);
    bool isRestoring() const { return m_restoring; }

signals:
    // 0-100 of the running export or restore.
    void progress(int percent);

private:
    void writeBackup(const QString& folder, const std::shared_ptr<RunningWrite>& write, std::function<void()> done);
    void startRestore(const QString& zipPath, std::function<void(bool)> done);
    // After the user's yes: moves the staged media into `profile` off the main
    // thread, then hands the lists to the store and reports its answer.
    void placeAndStore(StagedRestore staged, const QString& profile, const QString& kept,
                       std::function<void(bool)> done);
    // Removes the staging folder off the main thread, then finishes.
    void endRestore(const QString& staging, std::function<void(bool)> done, bool restored);
    void finishRestore(const std::function<void(bool)>& done, bool restored);
    // Emits progress (and the notice with the percentage) while `percent` changes.
    QTimer* watchProgress(std::function<int()> percent, const QString& notice);

    DB& m_db;
    std::function<void(const QString&)> m_setNotice;
    Limits m_limits;
    Confirm m_confirm;
    bool m_restoring = false;
    QList<std::pair<QString, std::function<void(bool)>>> m_waiting;
    std::shared_ptr<std::atomic<bool>> m_cancelled;   // of the running restore
};

}  // namespace nubo
