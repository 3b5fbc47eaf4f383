#pragma once

#include <QCache>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace nubo {

// The resizer's pictures of its files, for its list and its preview. A large
// photo takes a good part of a second to decode, so each file is read on the
// worker pool through the picture reader, once for both sizes, and kept while
// the file is unchanged (the same length and time of change), with why there
// is none: the window's thread only shows what arrived.
class ScaledPictures : public QObject {
    Q_OBJECT
public:
    explicit ScaledPictures(QSize thumbnail, QObject* parent = nullptr);
    // Ends the reads under way, cut short: the image decoders they use go
    // with the program.
    ~ScaledPictures() override;

    // The picture of `path` once read, a null one when the file holds none;
    // none while it is being read, and `arrived` follows. A thumbnail comes
    // from any read of the file as it is now, a preview only from one made to
    // fit `box`; a read that has to start is made for `box`.
    std::optional<QPixmap> thumbnail(const QString& path, QSize box);
    std::optional<QPixmap> preview(const QString& path, QSize box);
    // Why the file as it is now shows no picture, once read: "the file is cut
    // short"; empty while it is read or when it shows one.
    QString failure(const QString& path);

signals:
    void arrived();

private:
    struct Stamp {
        qint64 size = -1;
        QDateTime changed;
        bool operator==(const Stamp&) const = default;
    };
    struct Read {
        Stamp stamp;
        QSize box;
        QImage thumbnail;
        QImage preview;
        QString failure;
    };
    struct Entry {
        Stamp stamp;
        QSize box;
        QPixmap thumbnail;
        QPixmap preview;
        QString failure;
    };
    static Stamp stampOf(const QString& path);
    // Runs on the worker pool: only its arguments are touched.
    static Read read(const QString& path, QSize box, QSize thumbnail, const std::shared_ptr<const std::atomic<bool>>& stop);
    // The pictures of the file as it is now, if read.
    const Entry* current(const QString& path);
    void startReading(const QString& path, QSize box);

    QSize m_thumbnail;
    QCache<QString, Entry> m_entries;   // cost: kilobytes of pixels
    QHash<QString, QFuture<Read>> m_reading;   // one read of a file at a time
    const std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace nubo
