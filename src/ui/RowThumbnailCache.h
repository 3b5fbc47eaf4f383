#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

namespace nubo {

// Small images of the rows' first attachments (or their applications' icons).
// The pictures are read on the pictures' own threads at the thumbnail's size,
// so a list of large photos never stalls typing; results stay cached for later
// showings of the picker.
class RowThumbnailCache : public QObject {
    Q_OBJECT
public:
    // Room for this many thumbnails of the box's size, counted in pixels.
    static constexpr int maxEntries = 400;

    // `mode` KeepAspectRatioByExpanding: a thumbnail covers `size`, as one cut
    // to fill a square; KeepAspectRatio: it fits inside, as an icon.
    explicit RowThumbnailCache(QSize size, QObject* parent = nullptr);
    RowThumbnailCache(QSize size, Qt::AspectRatioMode mode, QObject* parent = nullptr);

    // The thumbnail when it is ready; otherwise a null image, and the reading
    // starts (once) and thumbnailReady follows. Files that are no picture, or
    // that the reader refuses, stay null.
    QImage thumbnail(const QString& path);
    bool isPending(const QString& path) const { return m_pending.contains(path); }

signals:
    void thumbnailReady(const QString& path);

private:
    QSize m_size;
    Qt::AspectRatioMode m_mode;
    QCache<QString, QImage> m_images;
    QSet<QString> m_pending;
};

}  // namespace nubo
