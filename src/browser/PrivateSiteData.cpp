/*
 * Recursively removes the "private-*" directories directly under the data folder's "Browser"
 * directory; the worker holds its own copy of the path, so the caller's string may go.
 */
#include "browser/PrivateSiteData.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

QFuture<void> removeStoredPrivateSiteData(const QString& dataFolder) {
    const QString browser = QDir(dataFolder).filePath(QStringLiteral("Browser"));
    return QtConcurrent::run([browser] {
        const QDir dir(browser);
        for (const QString& name : dir.entryList({QStringLiteral("private-*")}, QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(dir.filePath(name)).removeRecursively();
    });
}

}  // namespace nubo
