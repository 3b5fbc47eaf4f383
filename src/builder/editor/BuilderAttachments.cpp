/*
 * Copies chosen files into a folder on the worker pool and adds the finished copies to a path
 * list. newPath() makes a target that does not clash, copyLater() runs copyTo() for each pair, and
 * listCopies() merges the outcomes into the list. A failure travels as a Result next to the
 * successes, so one bad file does not stop the others.
 */
#include "builder/editor/BuilderAttachments.h"

#include "core/AtomicFile.h"
#include "core/RunningWrite.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace nubo::builderAttachments {

namespace {

const QString domain = QStringLiteral("WexaFiles");

}  // namespace

QString newPath(const QString& folder, const QString& prefix, const QString& tail) {
    return QDir(folder).absoluteFilePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + tail);
}

Result<QString> copyTo(const QString& source, const QString& target, RunningWrite* write) {
    const QString folder = QFileInfo(target).absolutePath();
    QString reason;
    if (!AtomicFile::makeFolder(folder, &reason)) return Failure{domain, 1, reason + u'.'};   // the folder and the system's reason
    if (!AtomicFile::copy(source, target, &reason, write)) return Failure{domain, 2, reason};
    return target;
}

void copyLater(const QList<Copy>& copies, QObject* context, Copied done) {
    // Made before the job is queued, one for each target; shared pointers let the job's copy of
    // the list keep them alive.
    QList<std::shared_ptr<RunningWrite>> writes;
    for (const Copy& copy : copies) writes << std::make_shared<RunningWrite>(copy.second);
    whenFinished(QtConcurrent::run(workerPool(), [copies, writes] {
                     QList<Result<QString>> outcomes;
                     for (qsizetype i = 0; i < copies.size(); ++i) {
                         // Stands as the outcome if run() does not call the function, so each pair
                         // still yields one result at its own position.
                         Result<QString> outcome = Failure{domain, 2, RunningWrite::copyCutShort};
                         writes[i]->run([&] {
                             outcome = copyTo(copies[i].first, copies[i].second, writes[i].get());
                             return bool(outcome);
                         });
                         outcomes << std::move(outcome);
                     }
                     return outcomes;
                 }),
                 context, std::move(done));
}

// With 2 paths, a limit of 3 and two good copies, the first is listed and the second is left out
// without a message.
QString listCopies(QStringList& paths, qsizetype limit, const QList<Result<QString>>& copies) {
    QString failure;
    for (const Result<QString>& copy : copies) {
        if (!copy) failure = copy.failure().message;
        else if (paths.size() < limit) paths.append(*copy);
    }
    return failure;
}

}  // namespace nubo::builderAttachments
