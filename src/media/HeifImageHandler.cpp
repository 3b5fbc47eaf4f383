#include "media/HeifImageHandler.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QVariant>

#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <vector>

namespace nubo {

namespace {

// libheif's objects, released however a read ends.
struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;
using Image = std::unique_ptr<heif_image, ImageFree>;

// The file's primary image, read from `bytes` (which must outlive it).
struct Primary {
    Context context;
    Handle handle;
};

Primary primaryOf(const QByteArray& bytes) {
    Primary primary{Context(heif_context_alloc()), nullptr};
    if (!primary.context) return {};
    if (heif_context_read_from_memory_without_copy(primary.context.get(), bytes.constData(), size_t(bytes.size()), nullptr)
            .code != heif_error_Ok)
        return {};
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(primary.context.get(), &handle).code != heif_error_Ok) return {};
    primary.handle.reset(handle);
    return primary;
}

// The smallest of the file's own thumbnails at least `size` in both
// directions; none when there is none that large.
Handle thumbnailFor(heif_image_handle* primary, QSize size) {
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0) return {};
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    Handle best;
    for (const heif_item_id id : ids) {
        heif_image_handle* handle = nullptr;
        if (heif_image_handle_get_thumbnail(primary, id, &handle).code != heif_error_Ok) continue;
        Handle candidate(handle);
        const int width = heif_image_handle_get_width(handle);
        const int height = heif_image_handle_get_height(handle);
        if (width < size.width() || height < size.height()) continue;
        if (!best || qint64(width) * height <
                         qint64(heif_image_handle_get_width(best.get())) * heif_image_handle_get_height(best.get()))
            best = std::move(candidate);
    }
    return best;
}

// Whether an image of `size` and `format` stays within QImageReader's
// allocation limit, counted as Qt counts it, without allocating it.
bool fitsAllocationLimit(QSize size, QImage::Format format) {
    if (size.isEmpty()) return false;
    const int limitMB = QImageReader::allocationLimit();
    if (limitMB <= 0) return true;
    const qint64 bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytesPerLine = ((qint64(size.width()) * bitsPerPixel + 31) >> 5) << 2;
    return bytesPerLine * size.height() <= qint64(limitMB) << 20;
}

}  // namespace

bool HeifImageHandler::canRead(QIODevice* device) {
    if (!device) return false;
    const QByteArray start = device->peek(12);
    if (start.size() < 12) return false;
    return heif_check_filetype(reinterpret_cast<const uint8_t*>(start.constData()), int(start.size())) ==
           heif_filetype_yes_supported;
}

bool HeifImageHandler::canRead() const {
    if (!canRead(device())) return false;
    setFormat(QByteArrayLiteral("heic"));
    return true;
}

bool HeifImageHandler::read(QImage* image) {
    if (!device()) return false;
    const QByteArray bytes = device()->readAll();
    const Primary primary = primaryOf(bytes);
    if (!primary.handle) return false;
    // A thumbnail comes from the file's own smaller copy when it holds one large enough.
    Handle thumbnail;
    if (m_scaledSize.isValid()) thumbnail = thumbnailFor(primary.handle.get(), m_scaledSize);
    heif_image_handle* const source = thumbnail ? thumbnail.get() : primary.handle.get();
    const bool alpha = heif_image_handle_has_alpha_channel(source);
    const QImage::Format format = alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    // Qt's allocation limit holds for these pictures as for any other, and is
    // checked on the size the file declares: a small file may declare a canvas
    // that takes all memory once decoded.
    if (!fitsAllocationLimit(QSize(heif_image_handle_get_width(source), heif_image_handle_get_height(source)), format))
        return false;
    heif_image* decodedImage = nullptr;
    // The file's turns and mirrors are applied, as a photo viewer does.
    if (heif_decode_image(source, &decodedImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code != heif_error_Ok)
        return false;
    const Image decoded(decodedImage);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0) return false;
    // The decoded pixels as an image, without a copy; it lives as long as `decoded`.
    const QImage pixels(plane, width, height, stride, format);

    QImage out;
    if (m_scaledSize.isValid() && m_scaledSize != pixels.size()) {
        if (!fitsAllocationLimit(m_scaledSize, format)) return false;
        out = pixels.scaled(m_scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        if (!allocateImage(pixels.size(), format, &out)) return false;
        const qsizetype rowBytes = qsizetype(width) * (alpha ? 4 : 3);
        for (int y = 0; y < height; ++y) std::memcpy(out.scanLine(y), pixels.constScanLine(y), size_t(rowBytes));
    }
    if (out.isNull()) return false;
    *image = std::move(out);
    return true;
}

bool HeifImageHandler::supportsOption(ImageOption option) const { return option == Size || option == ScaledSize; }

void HeifImageHandler::setOption(ImageOption option, const QVariant& value) {
    if (option == ScaledSize) m_scaledSize = value.toSize();
}

QVariant HeifImageHandler::option(ImageOption option) const {
    if (option != Size || !device() || device()->isSequential()) return {};
    if (m_size.isEmpty()) {
        // Only the boxes are parsed here, nothing is decoded; the device is left where it was.
        const qint64 at = device()->pos();
        const QByteArray bytes = device()->readAll();
        device()->seek(at);
        const Primary primary = primaryOf(bytes);
        if (!primary.handle) return {};
        m_size = QSize(heif_image_handle_get_width(primary.handle.get()),
                       heif_image_handle_get_height(primary.handle.get()));
    }
    return m_size;
}

}  // namespace nubo
