#include "media/JpegFile.h"

#include <QImage>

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

constexpr bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;

}  // namespace

BandedResult readJpegInBands(QByteArrayView bytes, const std::function<QRect(QSize)>& part, qint64 byteLimit,
                             const std::function<bool()>& stopped, QImage* image, QString* failure) {
    jpeg_decompress_struct info{};
    Errors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onError;
    errors.manager.output_message = onMessage;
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

    if (!guarded(errors, [&] {
            jpeg_create_decompress(&info);
            jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
            jpeg_read_header(&info, TRUE);
        }))
        return failed();
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return BandedResult::notHandled;
    }
    const int width = int(info.image_width);
    const int height = int(info.image_height);
    if (qint64(width) * height * 4 > byteLimit)
        return fail(QStringLiteral("Image is too large"));
    const QRect rect = part(QSize(width, height)) & QRect(0, 0, width, height);
    if (rect.isEmpty())
        return fail(QStringLiteral("Nothing to read"));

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

}  // namespace nubo
