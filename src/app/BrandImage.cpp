#include "app/BrandImage.h"

// Resources compiled into a static library are only linked in when referenced.
static void initAppResources() { Q_INIT_RESOURCE(resources); }

namespace nubo {

std::optional<QImage> wexaBrandImage() {
    // Decoded once: the window shows the mark in several places as it starts.
    static const std::optional<QImage> decoded = [] {
        initAppResources();
        QImage image;
        if (!image.load(QStringLiteral(":/WexaLogo.png"), "PNG")) return std::optional<QImage>();
        return std::optional<QImage>(image);
    }();
    return decoded;
}

}  // namespace nubo
