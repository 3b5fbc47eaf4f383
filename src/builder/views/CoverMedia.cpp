#include "builder/views/CoverMedia.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

namespace nubo {

namespace {

constexpr int cachedPictures = 64;

}  // namespace

bool isVideoPath(const QString& path) {
    static const QStringList extensions = {"mp4", "mov", "m4v", "avi", "webm"};
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && extensions.contains(name.mid(dot + 1).toLower());
}

QImage readCoverImage(const QString& path) {
    if (path.isEmpty()) return {};
    const QFileInfo info(path);
    if (!info.isFile()) return {};
    static QCache<QString, QImage> pictures(cachedPictures);
    const QString key = path + u'\n' + QString::number(info.lastModified().toMSecsSinceEpoch()) + u'\n'
        + QString::number(info.size());
    if (const QImage* cached = pictures.object(key)) return *cached;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // Unreadable files are remembered too, so a broken cover is not decoded on every paint.
    pictures.insert(key, new QImage(image), 1);
    return image;
}

}  // namespace nubo
