#include "app/StudioExport.h"


#include "core/AtomicFile.h"
#include "core/CountText.h"
#include "core/ReasonText.h"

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

QString exportStudioOutput(const QStringList& files, const QString& desktopFolder, bool* complete) {
    if (complete) *complete = false;
    QList<QFileInfo> sources;
    for (const QString& path : files) {
        const QFileInfo info(path);
        if (info.isFile()) sources << info;
    }
    if (sources.isEmpty()) return QStringLiteral("No media output is available to export.");

    const QDir desktop(desktopFolder);
    int copied = 0;
    QString failedName;   // the first file that could not be copied, and why
    QString failedReason;
    for (const QFileInfo& source : sources) {
        int counter = 1;
        QString target = desktop.filePath(exportName(source, counter));
        while (QFileInfo::exists(target)) target = desktop.filePath(exportName(source, ++counter));
        // The copy never replaces a file that appeared meanwhile, and a failed
        // one (a full disk) leaves nothing on the Desktop.
        QString reason;
        if (AtomicFile::copy(source.filePath(), target, &reason)) {
            ++copied;
        } else if (failedName.isEmpty()) {
            failedName = source.fileName();
            failedReason = reasonSentence(reason);
        }
    }
    if (copied == 0) return QStringLiteral("Could not copy the output to Desktop: ") + failedReason;
    const QString saved = QStringLiteral("Saved ") + countText(copied, QStringLiteral("output file")) + QStringLiteral(" to Desktop");
    if (!failedName.isEmpty()) return saved + QStringLiteral("; could not copy “%1”: %2").arg(failedName, failedReason);
    if (complete) *complete = true;
    return saved + u'.';
}

QString desktopFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QDir().mkpath(folder);
    return folder;
}

}  // namespace nubo
