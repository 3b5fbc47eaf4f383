#include "studio/resizer/ScaledPictures.h"

#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "media/PictureReader.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

namespace {

// Ten files' pictures at a large window's preview size, and more.
constexpr int keptKilobytes = 64 * 1024;

int kilobytes(const QPixmap& pixmap) { return int(qint64(pixmap.width()) * pixmap.height() * 4 / 1024) + 1; }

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

QString ScaledPictures::failure(const QString& path) {
    const Entry* entry = path.isEmpty() ? nullptr : current(path);
    return entry ? entry->failure : QString();
}

ScaledPictures::Read ScaledPictures::read(const QString& path, QSize box, QSize thumbnail,
                                          const std::shared_ptr<const std::atomic<bool>>& stop) {
    // Taken before the read: a change meanwhile is read again at the next look.
    Read result{stampOf(path), box, {}, {}, {}};
    PictureAsk ask;
    ask.box = box.isEmpty() ? thumbnail : box;
    ask.oriented = false;   // the stored pixels, as the tools write them
    ask.enlarged = true;    // the preview fills its box
    ask.stopped = [stop] { return stop->load(); };
    Picture picture = readPicture(path, ask);
    if (!picture.ok()) {
        result.failure = picture.failure.isEmpty() ? QStringLiteral("it could not be read") : picture.failure;
        return result;
    }
    result.preview = std::move(picture.image);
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
                                QPixmap::fromImage(std::move(done.preview)), std::move(done.failure)};
        m_entries.insert(path, entry, kilobytes(entry->thumbnail) + kilobytes(entry->preview));
        emit arrived();
    });
}

}  // namespace nubo
