/*
 * Fills one QMimeData with several forms of the same URLs, or leaves it untouched when there are
 * none.
 */
#include "core/FileReferences.h"

#include <QMimeData>
#include <QStringList>

namespace nubo {

void setFileReferences(QMimeData& data, const QList<QUrl>& urls) {
    if (urls.isEmpty()) return;
    const bool hadText = data.hasFormat(QStringLiteral("text/plain"));
    data.setUrls(urls);
    // "copy" keeps the originals where they are.
    QByteArray copied = "copy";
    QStringList paths;
    for (const QUrl& url : urls) {
        // A space in a file name is %20 in this list but stays a space in paths.
        copied += '\n' + url.toEncoded();
        paths << (url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded));
    }
    data.setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    if (!hadText) data.setText(paths.join(u'\n'));
}

}  // namespace nubo
