#include "media/PngFile.h"

#include "core/AtomicFile.h"
#include "media/PictureLimit.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QScopeGuard>
#include <QtEndian>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace nubo {

bool writePng(const QString& path, const QImage& image, QString* failure) {
    // Encoded in memory: written into the file itself, the encoder's last
    // bytes would sit in a buffer whose failed flush nobody reports.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        if (failure) *failure = writer.errorString();
        return false;
    }
    return AtomicFile::write(path, png, failure);
}

namespace {

// libpng reports an error by a long jump back to the last setjmp: each call
// that may fail runs inside guarded(), and the frames it jumps over hold
// nothing that needs destroying.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
    *static_cast<QString*>(png_get_error_ptr(png)) = QString::fromUtf8(message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

template <class Step>
bool guarded(png_structp png, const Step& step) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    step();
    return true;
}

// What a read hands libpng: the file, a block at a time, and the stop, which
// is heard while a long chunk is read through as well as between rows.
struct Reading {
    QIODevice* device;
    BandedStop* stop;
    bool stopped = false;
};

const char* const cutShort = "the file is cut short";

void readFromDevice(png_structp png, png_bytep data, size_t length) {
    auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
    size_t got = 0;
    while (got < length) {
        const qint64 read = reading->device->read(reinterpret_cast<char*>(data) + got, qint64(length - got));
        if (read <= 0)
            png_error(png, cutShort);
        got += size_t(read);
    }
    // Four bytes of the file count as a pixel of work.
    if (reading->stop->after(qint64(length / 4))) {
        reading->stopped = true;
        png_error(png, "stopped");
    }
}

void writeToBuffer(png_structp png, png_bytep data, size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

void flushNothing(png_structp) {}

constexpr bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;

}  // namespace

BandedResult readPng(QIODevice& device, RowSink& sink, const ReadBounds& bounds, QString* failure, bool* refused) {
    QString reason;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const auto destroy = qScopeGuard([&] { png_destroy_read_struct(&png, &info, nullptr); });
    const auto fail = [&](const QString& why) {
        if (failure) *failure = why;
        return BandedResult::failed;
    };
    BandedStop stop(bounds.stopped);
    Reading reading{&device, &stop};
    // After a long jump: our stop, or libpng's error.
    const auto failed = [&] { return reading.stopped ? BandedResult::stopped : fail(reason); };
    if (!info)
        return fail(QStringLiteral("Out of memory"));
    png_set_read_fn(png, &reading, readFromDevice);
    // Only the pixels are wanted: every chunk but the palette's transparency
    // is read through without being held, whatever size it claims.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool interlaced = false;
    if (!guarded(png, [&] {
            png_read_info(png, info);
            width = png_get_image_width(png, info);
            height = png_get_image_height(png, info);
            interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
        }))
        return failed();
    const qint64 kept = sink.plan(QSize(int(width), int(height)));
    const QRect rect = sink.rows();
    if (rect.isEmpty())
        return fail(QStringLiteral("Nothing to read"));
    // Counted before anything is allocated: what the sink keeps, an
    // interlaced picture's rows of the part at full width, the scratch row,
    // and libpng's two rows of up to 8 bytes a pixel.
    const qint64 held = kept + (interlaced ? qint64(width) * rect.height() * 4 : 0) + qint64(width) * 4 +
                        qint64(width) * 16;
    if (held > bounds.byteLimit) {
        if (refused) *refused = true;
        return fail(overLimitReason(held, bounds.byteLimit));
    }
    if (bounds.hold && !bounds.hold(held))
        return BandedResult::stopped;

    int passes = 1;
    if (!guarded(png, [&] {
            // Every kind of PNG arrives as 8-bit channels with alpha, in QImage's ARGB32 order.
            png_set_expand(png);
            png_set_scale_16(png);
            png_set_gray_to_rgb(png);
            if (littleEndian)
                png_set_bgr(png);
            else
                png_set_swap_alpha(png);
            png_set_filler(png, 0xff, littleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
            passes = png_set_interlace_handling(png);
            png_read_update_info(png, info);
        }))
        return failed();
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return fail(QStringLiteral("Unsupported image format"));

    // Rows pass through a scratch row to the sink; an interlaced picture is
    // whole only after its last pass, so its rows of the part are kept at
    // full width until then.
    QImage wide = passes > 1 ? QImage(int(width), rect.height(), QImage::Format_ARGB32) : QImage();
    std::vector<quint32> scratch(width);
    if (!sink.allocate() || (passes > 1 && wide.isNull())) {
        if (refused) *refused = true;
        return fail(QStringLiteral("Out of memory"));
    }

    for (int pass = 0; pass < passes; ++pass) {
        // The rows below the part matter only to a later pass.
        const int rows = pass + 1 == passes ? rect.bottom() + 1 : int(height);
        for (int y = 0; y < rows; ++y) {
            const bool inPart = y >= rect.top() && y <= rect.bottom();
            auto* row = passes > 1 && inPart ? wide.scanLine(y - rect.top()) : reinterpret_cast<uchar*>(scratch.data());
            if (!guarded(png, [&] { png_read_row(png, row, nullptr); }))
                return failed();
            if (passes == 1 && inPart)
                sink.take(y, scratch.data());
            if (stop.after(width))
                return BandedResult::stopped;
        }
    }
    if (passes > 1) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            sink.take(y, reinterpret_cast<const quint32*>(wide.constScanLine(y - rect.top())));
            if (stop.after(width))
                return BandedResult::stopped;
        }
    }
    return BandedResult::done;
}

QSize pngSize(QIODevice& device) {
    // The header chunk comes first: its width and height follow the signature and the chunk's own header.
    const QByteArray head = device.peek(24);
    if (head.size() < 24 || !head.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)) || head.mid(12, 4) != "IHDR")
        return {};
    const auto width = qFromBigEndian<quint32>(head.constData() + 16);
    const auto height = qFromBigEndian<quint32>(head.constData() + 20);
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return {};
    return QSize(int(width), int(height));
}

BandedResult writePngInBands(const QString& path, const QImage& image, const std::function<bool()>& stopped,
                             QString* failure, RunningWrite* write) {
    QString reason;
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const auto destroy = qScopeGuard([&] { png_destroy_write_struct(&png, &info); });
    const auto fail = [&](const QString& why) {
        if (failure) *failure = why;
        return BandedResult::failed;
    };
    if (!info || image.isNull())
        return fail(QStringLiteral("Out of memory"));
    // In memory, as writePng does, so that only a whole file reaches the disk.
    png_set_write_fn(png, &bytes, writeToBuffer, flushNothing);
    const int width = image.width();
    const int height = image.height();
    if (!guarded(png, [&] {
            png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
            if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0)
                png_set_pHYs(png, info, png_uint_32(image.dotsPerMeterX()), png_uint_32(image.dotsPerMeterY()),
                             PNG_RESOLUTION_METER);
            png_write_info(png, info);
        }))
        return fail(reason);

    BandedStop stop(stopped);
    const int bandRows = int(std::clamp<qint64>(BandedStop::bandPixels / width, 1, height));
    std::vector<png_bytep> rows(size_t(bandRows), nullptr);
    for (int top = 0; top < height; top += bandRows) {
        const int count = std::min(bandRows, height - top);
        // Qt's own conversion of the band, so the pixels are those its encoder would write.
        const QImage band = QImage(image.constScanLine(top), width, count, image.bytesPerLine(), image.format())
                                .convertToFormat(QImage::Format_RGBA8888);
        if (band.isNull())
            return fail(QStringLiteral("Out of memory"));
        for (int i = 0; i < count; ++i)
            rows[size_t(i)] = const_cast<png_bytep>(band.constScanLine(i));
        if (!guarded(png, [&] { png_write_rows(png, rows.data(), png_uint_32(count)); }))
            return fail(reason);
        if (stop.after(qint64(width) * count))
            return BandedResult::stopped;
    }
    if (!guarded(png, [&] { png_write_end(png, info); }))
        return fail(reason);
    if (AtomicFile::write(path, bytes, failure, write))
        return BandedResult::done;
    return stopped && stopped() ? BandedResult::stopped : BandedResult::failed;
}

}  // namespace nubo
