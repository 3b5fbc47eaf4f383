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
    if (!AtomicFile::makeFolder(folder))
        return Failure{QStringLiteral("WexaFiles"), 1, QStringLiteral("The folder %1 could not be created.").arg(folder)};
    QString reason;
    if (!AtomicFile::copy(source, target, &reason)) return Failure{QStringLiteral("WexaFiles"), 2, reason};
    return target;
}

}  // namespace nubo::builderAttachments
