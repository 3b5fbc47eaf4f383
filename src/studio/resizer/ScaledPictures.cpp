#include "studio/resizer/ScaledPictures.h"

#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "media/PictureLimit.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

namespace {

// Ten files' pictures at a large window's preview size, and more.
constexpr int keptKilobytes = 64 * 1024;

int kilobytes(const QPixmap& pixmap) { return int(qint64(pixmap.width()) * pixmap.height() * 4 / 1024) + 1; }

// A file that gives no more bytes once told to stop: its decoder then ends
// within a block rather than at the end of a large photo.
class StoppableFile final : public QFile {
public:
    StoppableFile(const QString& path, std::shared_ptr<const std::atomic<bool>> stop)
        : QFile(path), m_stop(std::move(stop)) {}

protected:
    qint64 readData(char* data, qint64 size) override { return *m_stop ? -1 : QFile::readData(data, size); }

private:
    std::shared_ptr<const std::atomic<bool>> m_stop;
};

}  // namespace

ScaledPictures::ScaledPictures(QSize thumbnail, QObject* parent)
    : QObject(parent), m_thumbnail(thumbnail), m_entries(keptKilobytes) {}

ScaledPictures::~ScaledPictures() {
    *m_stop = true;
    // A read still queued is taken off the pool and ends at once.
    for (QFuture<Read>& read : m_reading) {
        read.cancel();
        read.waitForFinished();
    }
}

std::optional<QPixmap> ScaledPictures::thumbnail(const QString& path, QSize box) {
    if (path.isEmpty()) return QPixmap();
    if (const Entry* entry = current(path)) return entry->thumbnail;
    startReading(path, box);
    return std::nullopt;
}

std::optional<QPixmap> ScaledPictures::preview(const QString& path, QSize box) {
    if (path.isEmpty()) return QPixmap();
    if (const Entry* entry = current(path); entry && entry->box == box) return entry->preview;
    startReading(path, box);
    return std::nullopt;
}

ScaledPictures::Stamp ScaledPictures::stampOf(const QString& path) {
    const QFileInfo info(path);
    return {info.size(), info.lastModified()};
}

ScaledPictures::Read ScaledPictures::read(const QString& path, QSize box, QSize thumbnail,
                                          const std::shared_ptr<const std::atomic<bool>>& stop) {
    // Taken before the read: a change meanwhile is read again at the next look.
    Read result{stampOf(path), box, {}, {}};
    StoppableFile file(path, stop);
    // A file whose headers claim more than a reader may hold shows no picture.
    if (!file.open(QIODevice::ReadOnly) || !pictureReadRefusal(file, ReadDepth::whole).isEmpty()) return result;
    QImageReader reader(&file);
    // The stored pixels, as the tools write them: no orientation applied.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    const QSize fit = box.isEmpty() ? thumbnail : box;
    if (size.isValid() && !fit.isEmpty()) reader.setScaledSize(size.scaled(fit, Qt::KeepAspectRatio));
    result.preview = reader.read();
    if (!result.preview.isNull())
        result.thumbnail = result.preview.scaled(thumbnail, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return result;
}

const ScaledPictures::Entry* ScaledPictures::current(const QString& path) {
    const Entry* entry = m_entries.object(path);
    return entry && entry->stamp == stampOf(path) ? entry : nullptr;
}

void ScaledPictures::startReading(const QString& path, QSize box) {
    // A look for another size while the file is read starts the next read once this one arrived.
    if (m_reading.contains(path)) return;
    const QFuture<Read> reading = QtConcurrent::run(workerPool(), &ScaledPictures::read, path, box, m_thumbnail,
                                                    std::shared_ptr<const std::atomic<bool>>(m_stop));
    m_reading.insert(path, reading);
    whenFinished(reading, this, [this, path](Read done) {
        m_reading.remove(path);
        auto* entry = new Entry{done.stamp, done.box, QPixmap::fromImage(std::move(done.thumbnail)),
                                QPixmap::fromImage(std::move(done.preview))};
        m_entries.insert(path, entry, kilobytes(entry->thumbnail) + kilobytes(entry->preview));
        emit arrived();
    });
}

}  // namespace nubo
