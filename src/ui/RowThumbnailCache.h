#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

namespace nubo {

// Small images of the rows' first attachments. Decoding runs on the thread
// pool at the thumbnail's size, so a list of large photos never stalls typing;
// results stay cached for later showings of the picker.
class RowThumbnailCache : public QObject {
    Q_OBJECT
public:
    static constexpr int maxEntries = 400;

    explicit RowThumbnailCache(QSize size, QObject* parent = nullptr);

    // The thumbnail when it is ready; otherwise a null image, and the decoding
    // starts (once) and thumbnailReady follows. Files that are no image stay null.
    QImage thumbnail(const QString& path);
    bool isPending(const QString& path) const { return m_pending.contains(path); }

signals:
    void thumbnailReady(const QString& path);

private:
    QSize m_size;
    QCache<QString, QImage> m_images{maxEntries};
    QSet<QString> m_pending;
};

}  // namespace nubo
