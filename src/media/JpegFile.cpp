#include "media/JpegFile.h"

#include "media/PictureLimit.h"

#include <QIODevice>
#include <QImage>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace nubo {

namespace {

// libjpeg ends on an error, and on our stop, by a long jump back to the last
// setjmp: each call into it runs inside guarded(), and the frames it jumps
// over hold nothing that needs destroying.
struct Errors {
    jpeg_error_mgr manager;   // first: libjpeg's pointer to it is a pointer to this
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr info) {
    auto* errors = reinterpret_cast<Errors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr) {}   // warnings of damaged data are not printed

void reportInto(jpeg_decompress_struct& info, Errors& errors) {
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onError;
    errors.manager.output_message = onMessage;
}

struct Progress {
    jpeg_progress_mgr manager;   // first, as above
    BandedStop* stop;
    qint64 pixelsPerCall;
    bool stopped;
};

// Called per row read and per band of rows while a progressive JPEG's scans are gathered.
void onProgress(j_common_ptr info) {
    auto* progress = reinterpret_cast<Progress*>(info->progress);
    if (!progress->stop->after(progress->pixelsPerCall))
        return;
    progress->stopped = true;
    std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
}

template <class Step>
bool guarded(Errors& errors, const Step& step) {
    if (setjmp(errors.jump))
        return false;
    step();
    return true;
}

// Feeds libjpeg from a device a block at a time, as its own file source does:
// the file is never held whole, a marker it skips is sought past, and a file
// cut short ends as if it were whole.
struct Source {
    jpeg_source_mgr manager;   // first, as above
    QIODevice* device;
    JOCTET buffer[16 * 1024];
};

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr info) {
    auto* source = reinterpret_cast<Source*>(info->src);
    qint64 got = source->device->read(reinterpret_cast<char*>(source->buffer), qint64(sizeof source->buffer));
    if (got <= 0) {
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = JOCTET(0xFF);
        source->buffer[1] = JOCTET(JPEG_EOI);
        got = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<Source*>(info->src);
    jpeg_source_mgr& manager = source->manager;
    if (count <= 0) return;
    if (size_t(count) <= manager.bytes_in_buffer) {
        manager.next_input_byte += count;
        manager.bytes_in_buffer -= size_t(count);
        return;
    }
    const qint64 beyond = qint64(count) - qint64(manager.bytes_in_buffer);
    manager.bytes_in_buffer = 0;
    QIODevice& device = *source->device;
    // Past the end, the next fill finds the end.
    if (device.isSequential()) device.skip(beyond);
    else device.seek(std::min(device.pos() + beyond, device.size()));
}

void readFrom(QIODevice& device, jpeg_decompress_struct& info, Source& source) {
    source.manager.init_source = startSource;
    source.manager.fill_input_buffer = fillSource;
    source.manager.skip_input_data = skipSource;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = endSource;
    source.device = &device;
    info.src = &source.manager;
}

// What libjpeg holds of the whole picture once it starts: the coefficients of
// every block, when the scans come in more than one pass (a progressive file,
// or one whose colours have scans of their own). Known once the headers are
// read, before any of it is allocated; inside guarded().
qint64 wholePictureBytes(jpeg_decompress_struct& info) {
    if (!jpeg_has_multiple_scans(&info)) return 0;
    const auto roundedUp = [](qint64 value, qint64 step) { return (value + step - 1) / step * step; };
    qint64 bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        bytes += roundedUp(component.width_in_blocks, component.h_samp_factor) *
                 roundedUp(component.height_in_blocks, component.v_samp_factor) * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

// Reads the headers of the JPEG in `device` and what its whole picture will
// hold (`wholePicture`); false after libjpeg's error or our stop.
bool readHeaders(QIODevice& device, jpeg_decompress_struct& info, Errors& errors, Source& source, qint64* wholePicture) {
    return guarded(errors, [&] {
        jpeg_create_decompress(&info);
        readFrom(device, info, source);
        jpeg_read_header(&info, TRUE);
        *wholePicture = wholePictureBytes(info);
    });
}

constexpr bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;

}  // namespace

BandedResult readJpegInBands(QIODevice& device, const std::function<QRect(QSize)>& part, qint64 byteLimit,
                             const std::function<bool()>& stopped, QImage* image, QString* failure) {
    jpeg_decompress_struct info{};
    Errors errors{};
    reportInto(info, errors);
    Source source{};
    BandedStop stop(stopped);
    Progress progress{};
    progress.manager.progress_monitor = onProgress;
    progress.stop = &stop;
    const auto fail = [&](const QString& why) {
        jpeg_destroy_decompress(&info);
        if (failure) *failure = why;
        return BandedResult::failed;
    };
    // After a long jump: our stop, or libjpeg's error.
    const auto failed = [&] {
        if (!progress.stopped)
            return fail(QString::fromLocal8Bit(errors.message));
        jpeg_destroy_decompress(&info);
        return BandedResult::stopped;
    };

    qint64 wholePicture = 0;
    if (!readHeaders(device, info, errors, source, &wholePicture))
        return failed();
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return BandedResult::notHandled;
    }
    const int width = int(info.image_width);
    const int height = int(info.image_height);
    const QRect rect = part(QSize(width, height)) & QRect(0, 0, width, height);
    if (rect.isEmpty())
        return fail(QStringLiteral("Nothing to read"));
    // Counted before anything is allocated: the kept rows, the row being
    // decoded and libjpeg's whole picture. libjpeg is held to its share: were
    // its buffers to outgrow the count, it fails rather than allocates.
    const qint64 ours = qint64(rect.width()) * rect.height() * 4 + qint64(width) * 4;
    if (ours + wholePicture > byteLimit)
        return fail(overLimitReason(ours + wholePicture, byteLimit));
    info.mem->max_memory_to_use = long(std::max<qint64>(1, byteLimit - ours));

    // Grey and colour alike arrive as opaque pixels in QImage's ARGB32 order.
    info.out_color_space = littleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    progress.pixelsPerCall = width;
    info.progress = &progress.manager;
    QImage kept(rect.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<quint32> scratch(static_cast<size_t>(width));
    if (kept.isNull())
        return fail(QStringLiteral("Out of memory"));
    if (!guarded(errors, [&] {
            jpeg_start_decompress(&info);
            if (info.output_width != JDIMENSION(width) || info.output_components != 4)
                ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
            // The rows below the part are never decoded.
            while (int(info.output_scanline) <= rect.bottom()) {
                const int y = int(info.output_scanline);
                JSAMPROW row = reinterpret_cast<JSAMPROW>(scratch.data());
                jpeg_read_scanlines(&info, &row, 1);
                if (y >= rect.top())
                    std::memcpy(kept.scanLine(y - rect.top()), scratch.data() + rect.left(), size_t(rect.width()) * 4);
            }
        }))
        return failed();
    jpeg_destroy_decompress(&info);
    *image = std::move(kept);
    return BandedResult::done;
}

QString jpegReadRefusal(QIODevice& device, qint64 byteLimit) {
    if (device.isSequential() || !device.peek(3).startsWith("\xff\xd8\xff")) return {};
    const qint64 start = device.pos();
    jpeg_decompress_struct info{};
    Errors errors{};
    reportInto(info, errors);
    Source source{};
    qint64 wholePicture = 0;
    // A file whose headers libjpeg cannot read is its reader's to refuse.
    readHeaders(device, info, errors, source, &wholePicture);
    jpeg_destroy_decompress(&info);
    device.seek(start);
    return wholePicture > byteLimit ? overLimitReason(wholePicture, byteLimit) : QString();
}

}  // namespace nubo
