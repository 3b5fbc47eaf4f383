#include "builder/editor/BuilderAttachments.h"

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
    if (!QDir().mkpath(folder))
        return Failure{QStringLiteral("WexaFiles"), 1, QStringLiteral("The folder %1 could not be created.").arg(folder)};
    QFile file(source);
    if (!file.copy(target)) return Failure{QStringLiteral("WexaFiles"), 2, file.errorString()};
    return target;
}

}  // namespace nubo::builderAttachments
