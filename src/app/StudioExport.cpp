#include "app/StudioExport.h"

#include "core/AtomicFile.h"
#include "core/CountText.h"
#include "core/ReasonText.h"
#include "core/RunningWrite.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "ui/IsolatedText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <memory>

namespace nubo {

namespace {

QString exportName(const QFileInfo& source, int counter) {
    if (counter < 2) return QStringLiteral("Nubo-") + source.fileName();
    QString name = QStringLiteral("Nubo-") + source.completeBaseName() + QLatin1Char('-') + QString::number(counter);
    if (!source.suffix().isEmpty()) name += QLatin1Char('.') + source.suffix();
    return name;
}

// How often a copy takes the next name when the one it chose was taken
// meanwhile (by another export, or by the user) before it gives up.
constexpr int takenRetries = 100;

// Copies `source` to the first free name on the Desktop. The name is chosen
// and taken by the same copy, which never replaces a file: one that appeared
// meanwhile sends it on to the next counter.
// `name` gets the name the copy took, or, when it failed, the one it was to take.
bool copyToFreeName(const QFileInfo& source, const QDir& desktop, RunningWrite* write, QString& reason, QString& name) {
    int counter = 1;
    for (int attempt = 0; attempt < takenRetries; ++attempt, ++counter) {
        QString target = desktop.filePath(exportName(source, counter));
        while (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) target = desktop.filePath(exportName(source, ++counter));
        name = QFileInfo(target).fileName();
        reason.clear();
        if (AtomicFile::copy(source.filePath(), target, &reason, write, AtomicFile::Existing::keep)) return true;
        if (reason != qt_error_string(EEXIST)) return false;
    }
    return false;
}

}  // namespace

QString exportStudioOutput(const QStringList& files, const QString& desktopFolder, bool* complete,
                           const QList<RunningWrite*>& writes, QStringList* names) {
    if (complete) *complete = false;
    if (names) names->clear();
    struct Source {
        QFileInfo info;
        RunningWrite* write;
    };
    QList<Source> sources;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QFileInfo info(files[i]);
        if (info.isFile()) sources.append({info, writes.value(i)});
    }
    if (sources.isEmpty()) return QStringLiteral("No media output is available to export.");

    QDir().mkpath(desktopFolder);   // a failure is the copy's to tell
    const QDir desktop(desktopFolder);
    int copied = 0;
    int failed = 0;
    QString failedName;   // the first file that could not be copied, and why
    QString failedReason;
    for (const Source& source : sources) {
        // A failed copy (a full disk, a quit) leaves nothing on the Desktop.
        QString reason = RunningWrite::copyCutShort;
        // Named as on the Desktop: the studio's own names mean nothing to the user.
        QString name = exportName(source.info, 1);
        const bool done = source.write ? source.write->run([&] { return copyToFreeName(source.info, desktop, source.write, reason, name); })
                                       : copyToFreeName(source.info, desktop, nullptr, reason, name);
        if (done) {
            ++copied;
            if (names) names->append(name);
        } else if (failed++ == 0) {
            failedName = isolatedText(name);
            failedReason = reasonSentence(reason);
        }
    }
    // The first file that failed, and how many more did: one notice for a whole batch.
    const QString others = failed > 1 ? QStringLiteral(" and ") + countText(failed - 1, QStringLiteral("other file")) : QString();
    if (copied == 0) return QStringLiteral("Could not copy the output to Desktop: %1%2: %3").arg(failedName, others, failedReason);
    const QString saved = QStringLiteral("Saved ") + countText(copied, QStringLiteral("output file")) + QStringLiteral(" to Desktop");
    if (failed > 0) return saved + QStringLiteral("; could not save “%1”%2: %3").arg(failedName, others, failedReason);
    if (complete) *complete = true;
    return saved + u'.';
}

void exportStudioOutputLater(const QStringList& files, const QString& desktopFolder, QObject* context,
                             StudioExported done) {
    // Registered before the job is queued, so a quit meanwhile waits for them
    // too. Each is known by the name its file takes unless that is taken.
    QList<std::shared_ptr<RunningWrite>> writes;
    for (const QString& file : files)
        writes << std::make_shared<RunningWrite>(QDir(desktopFolder).filePath(exportName(QFileInfo(file), 1)));
    struct Outcome {
        QString notice;
        bool complete = false;
        QStringList names;
    };
    whenFinished(QtConcurrent::run(workerPool(), [files, desktopFolder, writes] {
                     QList<RunningWrite*> running;
                     for (const auto& write : writes) running << write.get();
                     Outcome outcome;
                     outcome.notice = exportStudioOutput(files, desktopFolder, &outcome.complete, running, &outcome.names);
                     return outcome;
                 }),
                 context, [done = std::move(done)](const Outcome& outcome) {
                     done(outcome.notice, outcome.complete, outcome.names);
                 });
}

QString desktopFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

}  // namespace nubo
