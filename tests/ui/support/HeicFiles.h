/*
 * Makes small HEIC photos for tests, so no sample file has to be kept, and compares decoded
 * colours with some tolerance. heicBytes draws and encodes the picture in memory, writeHeic puts
 * those bytes in a file, and closeTo judges what a reader got back. A missing encoder shows up as
 * empty bytes or false, which lets a caller tell it apart from a wrong picture.
 */
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <libheif/heif.h>

#include <cstring>

namespace nubo::test {

// A HEIC photo the test makes itself with libheif's HEVC encoder: `width` x
// `height`, the left half red, the right half blue (lossy, so colours come
// back close, not equal). Empty when no encoder is there.
inline QByteArray heicBytes(int width, int height) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    QByteArray out;
    // The order matters: && stops at the first failure, and the plane can only be added to an
    // image that was created. Pointers not reached stay null for the cleanup below.
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
        heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code == heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, width, height, 8).code == heif_error_Ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Rows are `stride` bytes apart, which may be more than width * 3 because of
                // padding.
                uint8_t* pixel = plane + y * stride + x * 3;
                // An odd width gives the extra column to blue: with width 5, columns 0 and 1 are
                // red and 2 to 4 blue.
                const bool left = x < width / 2;
                pixel[0] = left ? 255 : 0;
                pixel[1] = 0;
                pixel[2] = left ? 0 : 255;
            }
        heif_encoder_set_lossy_quality(encoder, 90);
        if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok) {
            // The library takes a plain function pointer, so the lambda captures nothing and
            // reaches `out` through `userdata`. Appending keeps the bytes right even if they come
            // in several pieces.
            heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* userdata) {
                                   static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data),
                                                                              qsizetype(size));
                                   return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                               }};
            heif_context_write(context, &writer, &out);
        }
    }
    if (image) heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

inline bool writeHeic(const QString& path, int width, int height) {
    const QByteArray bytes = heicBytes(width, height);
    QFile file(path);
    // Empty bytes stop the chain before the file is opened, so nothing is created without an
    // encoder. A short or failed write gives false too.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Whether `actual` is `expected` give or take the encoder's loss.
inline bool closeTo(const QColor& actual, const QColor& expected) {
    // Each channel must differ by less than 40 and alpha is not compared: for pure red, (230, 20,
    // 15) passes and (215, 0, 0) does not.
    return qAbs(actual.red() - expected.red()) < 40 && qAbs(actual.green() - expected.green()) < 40 &&
           qAbs(actual.blue() - expected.blue()) < 40;
}

}  // namespace nubo::test
