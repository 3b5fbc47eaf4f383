#include "app/BrandImage.h"

#include <mutex>

// Resources compiled into a static library are only linked in when referenced.
static void initAppResources() { Q_INIT_RESOURCE(resources); }

namespace nubo {

std::optional<QImage> wexaBrandImage() {
    static std::once_flag once;
    std::call_once(once, initAppResources);
    QImage image;
    if (!image.load(QStringLiteral(":/WexaLogo.png"), "PNG")) return std::nullopt;
    return image;
}

}  // namespace nubo
