#include "app/BrandImage.h"

#include "media/PictureReader.h"

// Resources compiled into a static library are only linked in when referenced.
static void initAppResources() { Q_INIT_RESOURCE(resources); }

namespace nubo {

std::optional<QImage> wexaBrandImage() {
    // Decoded once: the window shows the mark in several places as it starts.
    // Our own small file, so it is read here, on the window's thread.
    static const std::optional<QImage> decoded = [] {
        initAppResources();
        Picture picture = readPicture(QStringLiteral(":/WexaLogo.png"));
        if (!picture.ok()) return std::optional<QImage>();
        return std::optional<QImage>(std::move(picture.image));
    }();
    return decoded;
}

}  // namespace nubo
