#include "studio/resizer/CropResize.h"

#include "core/AtomicFile.h"
#include "media/PngFile.h"
#include "studio/resizer/ResizerRules.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cstring>

namespace nubo {

namespace {

Failure resizerFailure(int code, const QString& message) { return Failure{resizerDomain, code, message}; }

}  // namespace

std::optional<Failure> cropResize(const QString& source, const QString& destination, int width, int height,
                                  bool freeCrop, const std::function<bool()>& stopped) {
    const auto stop = [&]() -> std::optional<Failure> {
        if (!stopped || !stopped())
            return std::nullopt;
        return resizerFailure(5, QStringLiteral("Stopped before %1 was written.").arg(QFileInfo(destination).fileName()));
    };
    QImageReader reader(source);
    // The stored pixels, as written: the orientation tag is not applied.
    reader.setAutoTransform(false);
    reader.setAllocationLimit(1024);   // megabytes; 24 MP photos need ~100
    QImage image = reader.read();
    if (image.isNull())
        return resizerFailure(1, QStringLiteral("Could not open %1.").arg(QFileInfo(source).fileName()));
    if (auto cutShort = stop())
        return cutShort;

    const QRect crop = resizer::cropRectangle(image.size(), width, height, freeCrop);
    image = image.copy(crop).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return resizerFailure(2, QStringLiteral("Could not prepare resized image."));
    const QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (scaled.isNull() || scaled.size() != QSize(width, height))
        return resizerFailure(2, QStringLiteral("Could not prepare resized image."));

    // A fresh image carries none of the source's text keys into the PNG.
    QImage clean(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (clean.isNull())
        return resizerFailure(3, QStringLiteral("Could not create resized output."));
    for (int y = 0; y < height; ++y)
        std::memcpy(clean.scanLine(y), scaled.constScanLine(y), size_t(width) * 4);

    if (auto cutShort = stop())
        return cutShort;
    // Named as the exports name theirs: which file, then the system's reason.
    if (QString reason; !writePng(destination, clean, &reason))
        return resizerFailure(4, QStringLiteral("Could not save resized output: ") + AtomicFile::chosenNotWritten(destination, reason));
    return std::nullopt;
}

}  // namespace nubo
