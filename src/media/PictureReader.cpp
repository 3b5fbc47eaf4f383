#include "media/PictureReader.h"

#include "core/RegularFile.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "media/JpegFile.h"
#include "media/PictureLimit.h"
#include "media/PngFile.h"
#include "media/RowSink.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace nubo {

namespace {

// The memory the reads under way hold, shared by all of them: a read whose
// count does not fit waits for others to end, on its own thread, hearing its
// stop. A small picture goes by without waiting, and a read on the window's
// thread never waits: it is held to its own limit alone.
class Budget {
public:
    static constexpr qint64 small = qint64(4) << 20;

    bool hold(qint64 bytes, const std::function<bool()>& stopped) {
        if (bytes <= small) return true;
        const bool windowThread = QCoreApplication::instance() && QThread::currentThread() == qApp->thread();
        std::unique_lock lock(m_mutex);
        while (!windowThread && m_held > 0 && m_held + bytes > pictureBudget) {
            if (stopped && stopped()) return false;
            m_released.wait_for(lock, std::chrono::milliseconds(20));
        }
        m_held += bytes;
        return true;
    }
    void release(qint64 bytes) {
        if (bytes <= small) return;
        {
            const std::lock_guard lock(m_mutex);
            m_held -= bytes;
        }
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    qint64 m_held = 0;
};

Budget& budget() {
    // Never destroyed, as the pool whose reads use it.
    static auto* shared = new Budget;
    return *shared;
}

// What one read holds of the budget, given back as the read ends.
class Held {
public:
    explicit Held(const std::function<bool()>& stopped) : m_stopped(stopped) {}
    ~Held() { budget().release(m_bytes); }
    bool hold(qint64 bytes) {
        if (!budget().hold(bytes, m_stopped)) return false;
        m_bytes += bytes;
        return true;
    }

private:
    const std::function<bool()>& m_stopped;
    qint64 m_bytes = 0;
};

// A device that gives no more bytes once the read is stopped, so that Qt's
// decoders, which cannot be told to stop, end within a block.
class StoppingDevice final : public QIODevice {
public:
    StoppingDevice(QIODevice& inner, const std::function<bool()>& stopped)
        : m_inner(inner), m_stopped(stopped), m_start(inner.pos()) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return m_inner.isSequential(); }
    qint64 size() const override { return m_inner.size() - m_start; }

protected:
    qint64 readData(char* data, qint64 size) override {
        if (m_stopped && m_stopped()) return -1;
        if (!m_inner.isSequential()) {
            // A decoder may seek past the end where a header says its pixels
            // are: there is nothing there, and a buffer would warn of the seek.
            const qint64 at = m_start + pos();
            if (at >= m_inner.size()) return 0;
            if (!m_inner.seek(at)) return -1;
        }
        return m_inner.read(data, size);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& m_inner;
    const std::function<bool()>& m_stopped;
    qint64 m_start;
};

bool turnsSideways(QImageIOHandler::Transformations turn) { return turn & QImageIOHandler::TransformationRotate90; }

QImageIOHandler::Transformations exifTurn(int orientation) {
    switch (orientation) {
    case 2: return QImageIOHandler::TransformationMirror;
    case 3: return QImageIOHandler::TransformationRotate180;
    case 4: return QImageIOHandler::TransformationFlip;
    case 5: return QImageIOHandler::TransformationFlipAndRotate90;
    case 6: return QImageIOHandler::TransformationRotate90;
    case 7: return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8: return QImageIOHandler::TransformationRotate270;
    default: return QImageIOHandler::TransformationNone;
    }
}

QImage turned(QImage image, QImageIOHandler::Transformations turn) {
    if (turn == QImageIOHandler::TransformationNone || image.isNull()) return image;
    image = std::move(image).mirrored(turn & QImageIOHandler::TransformationMirror,
                                      turn & QImageIOHandler::TransformationFlip);
    if (turn & QImageIOHandler::TransformationRotate90) image = image.transformed(QTransform().rotate(90));
    return image;
}

QString plainReason(QString reason) {
    if (reason.size() > 1 && reason[1].isLower()) reason[0] = reason[0].toLower();
    if (reason.endsWith(u'.')) reason.chop(1);
    return reason;
}

const QString notAPicture = QStringLiteral("it is not a picture");
const QString headerUnread = QStringLiteral("its header cannot be read");

// The format Qt says the picture decodes to, or none when the value is not
// one of QImage's: a handler that failed to read a header leaves the format
// it would have set unset, and Qt passes that on as it found it. The value is
// taken as the integer it is, since even loading it as a Format is undefined.
std::optional<QImage::Format> describedFormat(const QImageReader& reader) {
    const QImage::Format said = reader.imageFormat();
    std::underlying_type_t<QImage::Format> value;
    static_assert(sizeof value == sizeof said);
    std::memcpy(&value, &said, sizeof value);
    if (std::cmp_less(value, 0) || std::cmp_greater_equal(value, int(QImage::NImageFormats))) return std::nullopt;
    return QImage::Format(value);
}

// Qt's limit is the whole program's, read by every decoder on every thread:
// set once, as the program loads and before any thread reads, never changed
// per read.
[[maybe_unused]] const bool qtHeldToTheLargestRead = [] {
    QImageReader::setAllocationLimit(int(largestPictureLimit >> 20));
    return true;
}();

// PNG and JPEG, the kinds a large picture comes in, go through our banded
// decoders; every other kind through Qt's, counted from its size first.
void readBanded(QIODevice& device, const PictureAsk& ask, bool png, Picture& picture) {
    const QImageIOHandler::Transformations turn =
        ask.oriented && !png ? exifTurn(jpegOrientation(device)) : QImageIOHandler::TransformationNone;
    const QSize stored = png ? pngSize(device) : jpegSize(device);
    picture.size = turnsSideways(turn) ? stored.transposed() : stored;
    ScaledRows sink(turnsSideways(turn) ? ask.box.transposed() : ask.box, ask.mode);
    Held held(ask.stopped);
    const ReadBounds bounds{ask.byteLimit, ask.stopped, [&](qint64 bytes) { return held.hold(bytes); }};
    QString failure;
    switch (png ? readPng(device, sink, bounds, &failure, &picture.refused)
                : readJpeg(device, sink, bounds, &failure, &picture.refused)) {
    case BandedResult::done:
        picture.image = turned(sink.result(), turn);
        if (picture.image.isNull()) {
            picture.failure = QStringLiteral("out of memory");
            picture.refused = true;
        }
        break;
    case BandedResult::stopped:
        picture.stopped = true;
        break;
    default:
        picture.failure = failure.isEmpty() ? notAPicture : plainReason(failure);
        break;
    }
}

void readWithQt(QIODevice& device, const PictureAsk& ask, Picture& picture) {
    StoppingDevice stopping(device, ask.stopped);
    QImageReader reader(&stopping);
    reader.setAutoTransform(false);
    if (!reader.canRead()) {
        picture.failure = notAPicture;
        return;
    }
    // Qt hands on whatever its handler said of the header, read or not: a
    // format outside QImage's is a header the handler could not read, and
    // nothing else it said of the file is believed either.
    const std::optional<QImage::Format> decoded = describedFormat(reader);
    if (!decoded) {
        picture.failure = headerUnread;
        return;
    }
    const QImageIOHandler::Transformations turn =
        ask.oriented ? reader.transformation() : QImageIOHandler::TransformationNone;
    const QSize stored = reader.size();
    // A kind that tells its size from its header and could not is a header
    // unread, not a picture too large.
    if (!stored.isValid() && reader.supportsOption(QImageIOHandler::Size)) {
        picture.failure = headerUnread;
        return;
    }
    picture.size = turnsSideways(turn) ? stored.transposed() : stored;
    // A kind that cannot tell its size before it is read is counted at all Qt's decoders may hold.
    const QSize kept = ScaledRows::keptSize(stored, turnsSideways(turn) ? ask.box.transposed() : ask.box, ask.mode);
    // Qt decodes at the stored size in its own format, eight bytes a pixel for a 16-bit TIFF.
    const qint64 storedPixelBytes =
        *decoded == QImage::Format_Invalid ? 4 : std::max(4, QImage::toPixelFormat(*decoded).bitsPerPixel() / 8);
    const qint64 bytes = stored.isValid() ? qint64(stored.width()) * stored.height() * storedPixelBytes +
                                                qint64(kept.width()) * kept.height() * 4
                                          : qint64(QImageReader::allocationLimit()) << 20;
    // Past the largest limit Qt would refuse without saying why.
    const qint64 limit = std::min(ask.byteLimit, largestPictureLimit);
    if (bytes > limit) {
        picture.failure = overLimitReason(bytes, limit);
        picture.refused = true;
        return;
    }
    Held held(ask.stopped);
    if (!held.hold(bytes)) {
        picture.stopped = true;
        return;
    }
    if (stored.isValid() && kept != stored) reader.setScaledSize(kept);
    const QImage read = reader.read();
    if (ask.stopped && ask.stopped()) {
        picture.stopped = true;
        return;
    }
    if (read.isNull()) {
        picture.failure = plainReason(reader.errorString());
        return;
    }
    // The pixels alone: Qt keeps a file's text with the image it returns.
    const QImage pixels =
        read.convertToFormat(read.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    QImage plain = QImage(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(), pixels.format()).copy();
    picture.image = turned(std::move(plain), turn);
}

// Set as the application ends: the reads under way stop, and it waits for
// them before Qt's image plugins are unloaded under them.
std::atomic<bool> closing = false;

QThreadPool* picturePool() {
    static QThreadPool* pool =
        poolEndingWithTheApplication("nubo picture reads", std::clamp(QThread::idealThreadCount() / 2, 2, 4), closing);
    return pool;
}

// A read handed to the pictures' threads: its going stops the read.
class PictureLoad final : public QObject {
public:
    explicit PictureLoad(QObject* receiver) : QObject(receiver) {}
    ~PictureLoad() override { *stop = true; }
    const std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
};

template <class Source>
QObject* readLater(QObject* receiver, Source source, PictureAsk ask, std::function<void(Picture)> done) {
    auto* load = new PictureLoad(receiver);
    ask.stopped = [stop = load->stop, outer = std::move(ask.stopped)] { return *stop || closing || (outer && outer()); };
    whenFinished(QtConcurrent::run(picturePool(), [source = std::move(source), ask] { return readPicture(source, ask); }),
                 load, [load, done = std::move(done)](Picture picture) {
                     load->deleteLater();
                     done(std::move(picture));
                 });
    return load;
}

// The file `path` names, opened to read a picture from: the program's own
// pictures as they are, anything else only as a regular file no larger than
// the largest read, so that a pipe or a device named as a picture (a
// launcher's icon, an attachment) is refused at once instead of holding a
// thread, or filling memory, for good.
std::unique_ptr<QFile> openPicture(const QString& path, QString* failure) {
    if (path.isEmpty()) {
        *failure = notAPicture;
        return nullptr;
    }
    return RegularFile::openOrResource(path, largestPictureLimit, failure);
}

}  // namespace

Picture readPicture(QIODevice& device, const PictureAsk& ask) {
    Picture picture;
    // The decoders look at a header and come back to it, or go to where it
    // says the pixels are; and what is read once through (a pipe) may never end.
    if (device.isSequential()) {
        picture.failure = QStringLiteral("it is not a file that holds a picture");
        return picture;
    }
    const QByteArray head = device.peek(8);
    if (head == "\x89PNG\r\n\x1a\n")
        readBanded(device, ask, true, picture);
    else if (isJpeg(head))
        readBanded(device, ask, false, picture);
    else
        readWithQt(device, ask, picture);
    if (ask.enlarged && picture.ok() && !ask.box.isEmpty()) {
        const QSize filled = ScaledRows::fittedSize(picture.image.size(), ask.box, ask.mode);
        if (filled.width() > picture.image.width())
            picture.image = picture.image.scaled(filled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

Picture readPicture(const QString& path, const PictureAsk& ask) {
    QString failure;
    const std::unique_ptr<QFile> file = openPicture(path, &failure);
    if (!file) {
        Picture picture;
        picture.failure = plainReason(failure);
        return picture;
    }
    return readPicture(*file, ask);
}

Picture readPicture(const QByteArray& bytes, const PictureAsk& ask) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readPicture(buffer, ask);
}

QSize pictureSize(const QString& path, bool oriented) {
    QString failure;
    const std::unique_ptr<QFile> opened = openPicture(path, &failure);
    if (!opened) return {};
    QFile& file = *opened;
    const QByteArray head = file.peek(8);
    if (head == "\x89PNG\r\n\x1a\n") return pngSize(file);
    if (isJpeg(head)) {
        const QSize stored = jpegSize(file);
        return oriented && turnsSideways(exifTurn(jpegOrientation(file))) ? stored.transposed() : stored;
    }
    QImageReader reader(&file);
    const QSize stored = reader.size();
    return oriented && turnsSideways(reader.transformation()) ? stored.transposed() : stored;
}

QList<QByteArray> pictureSuffixes() { return QImageReader::supportedImageFormats(); }

QList<QByteArray> pictureMimeTypes() { return QImageReader::supportedMimeTypes(); }

QObject* readPictureLater(QObject* receiver, const QString& path, PictureAsk ask, std::function<void(Picture)> done) {
    return readLater(receiver, path, std::move(ask), std::move(done));
}

QObject* readPictureLater(QObject* receiver, const QByteArray& bytes, PictureAsk ask, std::function<void(Picture)> done) {
    return readLater(receiver, bytes, std::move(ask), std::move(done));
}

}  // namespace nubo
