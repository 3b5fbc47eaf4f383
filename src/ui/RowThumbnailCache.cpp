#include "ui/RowThumbnailCache.h"

#include "media/PictureReader.h"

#include <algorithm>

namespace nubo {

namespace {

qsizetype pixels(QSize size) { return qsizetype(size.width()) * size.height(); }

}  // namespace

RowThumbnailCache::RowThumbnailCache(QSize size, QObject* parent)
    : RowThumbnailCache(size, Qt::KeepAspectRatioByExpanding, parent) {}

RowThumbnailCache::RowThumbnailCache(QSize size, Qt::AspectRatioMode mode, QObject* parent)
    : QObject(parent), m_size(size), m_mode(mode), m_images(maxEntries * std::max<qsizetype>(1, pixels(size))) {}

QImage RowThumbnailCache::thumbnail(const QString& path) {
    if (const QImage* cached = m_images.object(path)) return *cached;
    if (m_pending.contains(path)) return {};
    m_pending.insert(path);
    readPictureLater(this, path, PictureAsk{.box = m_size, .mode = m_mode}, [this, path](Picture picture) {
        m_pending.remove(path);
        QImage image = std::move(picture.image);
        // A file that is no picture, or one the reader refused, is remembered as
        // null: its placeholder shows and it is not read again.
        const qsizetype cost = std::max<qsizetype>(1, pixels(image.size()));
        m_images.insert(path, new QImage(std::move(image)), cost);
        emit thumbnailReady(path);
    });
    return {};
}

}  // namespace nubo
