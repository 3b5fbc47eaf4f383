#include "media/HeifImageHandler.h"

#include <QIODevice>
#include <QImage>
#include <QVariant>

#include <libheif/heif.h>

#include <cstring>
#include <memory>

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
    const bool alpha = heif_image_handle_has_alpha_channel(primary.handle.get());
    heif_image* decodedImage = nullptr;
    // The file's turns and mirrors are applied, as a photo viewer does.
    if (heif_decode_image(primary.handle.get(), &decodedImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code != heif_error_Ok)
        return false;
    const Image decoded(decodedImage);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0) return false;

    QImage out;
    // Qt's allocation limit holds for these pictures as for any other.
    if (!allocateImage(QSize(width, height), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888, &out))
        return false;
    const qsizetype rowBytes = qsizetype(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y) std::memcpy(out.scanLine(y), plane + qsizetype(y) * stride, size_t(rowBytes));
    *image = std::move(out);
    return true;
}

bool HeifImageHandler::supportsOption(ImageOption option) const { return option == Size; }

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
