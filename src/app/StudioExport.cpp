#include "app/StudioExport.h"


#include "core/CountText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace nubo {

namespace {

QString exportName(const QFileInfo& source, int counter) {
    if (counter < 2) return QStringLiteral("Nubo-") + source.fileName();
    QString name = QStringLiteral("Nubo-") + source.completeBaseName() + QLatin1Char('-') + QString::number(counter);
    if (!source.suffix().isEmpty()) name += QLatin1Char('.') + source.suffix();
    return name;
}

}  // namespace

QString exportStudioOutput(const QStringList& files, const QString& desktopFolder) {
    QList<QFileInfo> sources;
    for (const QString& path : files) {
        const QFileInfo info(path);
        if (info.isFile()) sources << info;
    }
    if (sources.isEmpty()) return QStringLiteral("No media output is available to export.");

    const QDir desktop(desktopFolder);
    int copied = 0;
    for (const QFileInfo& source : sources) {
        int counter = 1;
        QString target = desktop.filePath(exportName(source, counter));
        while (QFileInfo::exists(target)) target = desktop.filePath(exportName(source, ++counter));
        // QFile::copy never replaces a file that appeared meanwhile.
        if (QFile::copy(source.filePath(), target)) ++copied;
    }
    if (copied == 0) return QStringLiteral("Could not copy the output to Desktop.");
    return QStringLiteral("Saved ") + countText(copied, QStringLiteral("output file")) + QStringLiteral(" to Desktop.");
}

QString desktopFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QDir().mkpath(folder);
    return folder;
}

}  // namespace nubo
