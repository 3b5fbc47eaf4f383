/*
 * Opens local paths through the desktop's URL handler and words the messages for when nothing took
 * them.
 */
#include "ui/DesktopOpen.h"
#include "ui/IsolatedText.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace nubo {

bool openOnDesktop(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

QString noFileManagerMessage(const QString& what, const QString& folder) {
    // One arg() call fills both places in a single pass, so a "%2" inside the name stays as typed.
    return QStringLiteral("No file manager opened. %1 is in the folder %2.").arg(isolatedText(what), QDir::toNativeSeparators(folder));
}

QString noApplicationMessage(const QString& file) {
    const QFileInfo info(file);
    return QStringLiteral("No application opened %1. It is in the folder %2.")
        .arg(isolatedText(info.fileName()), QDir::toNativeSeparators(info.absolutePath()));
}

}  // namespace nubo
