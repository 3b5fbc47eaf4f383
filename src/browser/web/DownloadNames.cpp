/*
 * Picks a download path that is neither on disk nor held by a running download, and holds it until
 * the caller gives the same path string to release().
 */
#include "browser/web/DownloadNames.h"

#include "net/HttpClient.h"

#include <QDir>
#include <QFileInfo>

namespace nubo {

QString DownloadNames::plainName(const QString& suggested) {
    const QString safe = HttpClient::safeFileName(suggested);
    return safe.isEmpty() ? QStringLiteral("download") : safe;
}

QString DownloadNames::reserve(const QString& folder, const QString& name) {
    const QDir dir(folder);
    const auto taken = [&](const QString& path) { return m_reserved.contains(path) || QFileInfo::exists(path); };
    QString path = dir.filePath(name);
    // A leading dot starts a hidden name, not an extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    // With report.pdf taken, "report (2).pdf" is tried next; .notes has its only dot at 0, so it
    // becomes ".notes (2)".
    for (int n = 2; taken(path); ++n) path = dir.filePath(base + QStringLiteral(" (%1)").arg(n) + extension);
    m_reserved.insert(path);
    return path;
}

void DownloadNames::release(const QString& path) { m_reserved.remove(path); }

}  // namespace nubo
