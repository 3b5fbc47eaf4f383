#include "builder/editor/BuilderAttachments.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace nubo::builderAttachments {

QString newPath(const QString& folder, const QString& prefix, const QString& tail) {
    return QDir(folder).absoluteFilePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + tail);
}

Result<QString> copyTo(const QString& source, const QString& target) {
    const QString folder = QFileInfo(target).absolutePath();
    QString reason;
    if (!AtomicFile::makeFolder(folder, &reason))
        return Failure{QStringLiteral("WexaFiles"), 1, reason + u'.'};   // the folder and the system's reason
    if (!AtomicFile::copy(source, target, &reason)) return Failure{QStringLiteral("WexaFiles"), 2, reason};
    return target;
}

}  // namespace nubo::builderAttachments
