#include "ui/RowThumbnailCache.h"
#include "core/WhenFinished.h"

#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

namespace {

QImage decodeThumbnail(const QString& path, QSize box) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid()) reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatioByExpanding));
    return reader.read();
}

}  // namespace

RowThumbnailCache::RowThumbnailCache(QSize size, QObject* parent) : QObject(parent), m_size(size) {}

QImage RowThumbnailCache::thumbnail(const QString& path) {
    if (const QImage* cached = m_images.object(path)) return *cached;
    if (m_pending.contains(path)) return {};
    m_pending.insert(path);
    whenFinished(QtConcurrent::run(decodeThumbnail, path, m_size), this, [this, path](QImage image) {
        m_pending.remove(path);
        // Files that are no image are remembered as null so they are not decoded again.
        m_images.insert(path, new QImage(std::move(image)));
        emit thumbnailReady(path);
    });
    return {};
}

}  // namespace nubo
