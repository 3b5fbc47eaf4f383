#include "media/JpegFile.h"

#include "media/PictureLimit.h"

#include <QIODevice>
#include <QImage>
#include <QScopeGuard>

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
    bool tooManyScans;
};

// Called per row read, per band of rows while a progressive JPEG's scans are
// gathered, and per scan: a file of thousands of empty scans, each a pass over
// the whole picture, would take minutes for a few hundred kilobytes.
void onProgress(j_common_ptr info) {
    auto* progress = reinterpret_cast<Progress*>(info->progress);
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > jpegScanLimit)
        progress->tooManyScans = true;
    else if (progress->stop->after(progress->pixelsPerCall))
        progress->stopped = true;
    else
        return;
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

BandedResult readJpeg(QIODevice& device, RowSink& sink, const ReadBounds& bounds, QString* failure, bool* refused) {
    jpeg_decompress_struct info{};
    Errors errors{};
    reportInto(info, errors);
    Source source{};
    BandedStop stop(bounds.stopped);
    Progress progress{};
    progress.manager.progress_monitor = onProgress;
    progress.stop = &stop;
    const auto fail = [&](const QString& why) {
        jpeg_destroy_decompress(&info);
        if (failure) *failure = why;
        return BandedResult::failed;
    };
    // After a long jump: our stop, too many scans, or libjpeg's error.
    const auto failed = [&] {
        if (progress.tooManyScans) {
            if (refused) *refused = true;
            return fail(QStringLiteral("it is drawn in more than %1 scans").arg(jpegScanLimit));
        }
        if (!progress.stopped)
            return fail(QString::fromLocal8Bit(errors.message));
        jpeg_destroy_decompress(&info);
        return BandedResult::stopped;
    };

    qint64 wholePicture = 0;
    if (!readHeaders(device, info, errors, source, &wholePicture))
        return failed();
    // CMYK arrives as four bytes a pixel and is made RGB here, as Qt's reader
    // does: Adobe's inverted inks, each channel times the black's.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // Grey and colour alike arrive as opaque pixels in QImage's ARGB32 order.
    info.out_color_space = cmyk ? JCS_CMYK : littleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    info.scale_num = 1;
    info.scale_denom = unsigned(sink.reduction(QSize(int(info.image_width), int(info.image_height))));
    if (!guarded(errors, [&] { jpeg_calc_output_dimensions(&info); }))
        return failed();
    const int width = int(info.output_width);
    const int height = int(info.output_height);
    const qint64 kept = sink.plan(QSize(width, height));
    const QRect rect = sink.rows();
    if (rect.isEmpty())
        return fail(QStringLiteral("Nothing to read"));
    // Counted before anything is allocated: what the sink keeps, the row
    // being decoded and libjpeg's whole picture. libjpeg is held to its share:
    // were its buffers to outgrow the count, it fails rather than allocates.
    const qint64 ours = kept + qint64(width) * 4;
    if (ours + wholePicture > bounds.byteLimit) {
        if (refused) *refused = true;
        return fail(overLimitReason(ours + wholePicture, bounds.byteLimit));
    }
    if (bounds.hold && !bounds.hold(ours + wholePicture)) {
        jpeg_destroy_decompress(&info);
        return BandedResult::stopped;
    }
    info.mem->max_memory_to_use = long(std::max<qint64>(1, bounds.byteLimit - ours));

    progress.pixelsPerCall = width;
    info.progress = &progress.manager;
    std::vector<quint32> scratch(static_cast<size_t>(width));
    if (!sink.allocate()) {
        if (refused) *refused = true;
        return fail(QStringLiteral("Out of memory"));
    }
    if (!guarded(errors, [&] {
            jpeg_start_decompress(&info);
            if (int(info.output_width) != width || info.output_components != 4)
                ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
            // The rows below the part are never decoded.
            while (int(info.output_scanline) <= rect.bottom()) {
                const int y = int(info.output_scanline);
                JSAMPROW row = reinterpret_cast<JSAMPROW>(scratch.data());
                jpeg_read_scanlines(&info, &row, 1);
                if (y < rect.top())
                    continue;
                if (cmyk) {
                    for (quint32& pixel : scratch) {
                        const auto* ink = reinterpret_cast<const uchar*>(&pixel);
                        const int black = ink[3];
                        pixel = qRgb(ink[0] * black / 255, ink[1] * black / 255, ink[2] * black / 255);
                    }
                }
                sink.take(y, scratch.data());
            }
        }))
        return failed();
    jpeg_destroy_decompress(&info);
    return BandedResult::done;
}

bool isJpeg(QByteArrayView head) { return head.startsWith("\xff\xd8"); }

QSize jpegSize(QIODevice& device) {
    if (!isJpeg(device.peek(2))) return {};
    const qint64 start = device.pos();
    jpeg_decompress_struct info{};
    Errors errors{};
    reportInto(info, errors);
    Source source{};
    qint64 wholePicture = 0;
    const bool read = readHeaders(device, info, errors, source, &wholePicture);
    const QSize size = read ? QSize(int(info.image_width), int(info.image_height)) : QSize();
    jpeg_destroy_decompress(&info);
    device.seek(start);
    return size;
}

namespace {

// The orientation tag in the TIFF block of an Exif marker; 1 when there is none.
int exifOrientation(QByteArrayView tiff) {
    if (tiff.size() < 8) return 1;
    const bool little = tiff.startsWith("II*\0");
    if (!little && !tiff.startsWith("MM\0*")) return 1;
    const auto at16 = [&](qsizetype at) -> int {
        if (at < 0 || at + 2 > tiff.size()) return -1;
        const auto* p = reinterpret_cast<const uchar*>(tiff.data() + at);
        return little ? p[0] | p[1] << 8 : p[0] << 8 | p[1];
    };
    const auto at32 = [&](qsizetype at) -> qint64 {
        if (at < 0 || at + 4 > tiff.size()) return -1;
        const auto* p = reinterpret_cast<const uchar*>(tiff.data() + at);
        return little ? qint64(p[0] | p[1] << 8 | p[2] << 16) | qint64(p[3]) << 24
                      : qint64(p[0]) << 24 | qint64(p[1] << 16 | p[2] << 8 | p[3]);
    };
    const qint64 directory = at32(4);
    const int entries = at16(directory);
    for (int i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + qint64(i) * 12;
        if (at16(entry) != 0x0112) continue;
        const int value = at16(entry + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

}  // namespace

int jpegOrientation(QIODevice& device) {
    if (device.isSequential() || !isJpeg(device.peek(2))) return 1;
    const qint64 start = device.pos();
    const qint64 end = device.size();
    const auto back = qScopeGuard([&] { device.seek(start); });
    // The Exif marker comes among the first markers, before the frame's.
    qint64 at = start + 2;
    for (int markers = 0; markers < 64; ++markers) {
        // A file cut short ends the walk here: a buffer warns of every seek past its end.
        if (at + 4 > end || !device.seek(at)) return 1;
        const QByteArray header = device.read(4);
        if (header.size() < 4 || uchar(header[0]) != 0xff) return 1;
        const int marker = uchar(header[1]);
        const int length = uchar(header[2]) << 8 | uchar(header[3]);
        if (marker == 0xda || (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) ||
            length < 2)
            return 1;
        if (marker == 0xe1) {
            const QByteArray exif = device.read(length - 2);
            if (exif.startsWith(QByteArrayView("Exif\0\0", 6))) return exifOrientation(QByteArrayView(exif).sliced(6));
        }
        at += 2 + length;
    }
    return 1;
}

}  // namespace nubo
