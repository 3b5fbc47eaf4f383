/*
 * Draws an emoji on a rounded tile in four poses and encodes them as a looping GIF.
 * marketplaceGIFFrames paints the poses, quantise turns each into palette indices, and
 * createMarketplaceGIF passes those to giflib row by row. The parts go out in a fixed order:
 * version, screen, loop block, then for each frame its control block, image header and rows. All
 * of it lands in a temporary file beside the target, renamed only after a successful close.
 * Failures carry code 1 for creating the file, 2 for drawing and 3 for writing, closing or
 * renaming.
 */
#include "marketplace/MarketplaceGIF.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QUuid>

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdio>
#include <memory>

namespace nubo {

namespace {

constexpr int side = 256;
constexpr qreal cornerRadius = 38;
constexpr int delayCentiseconds = 24;
// quantise reserves this palette entry, so opaque pixels use 1 to 255.
constexpr int transparentIndex = 0;
constexpr int paletteSize = 256;

struct Frame {
    QColor tile;
    int fontSize;
    // Pixels added to the centred horizontal position; a negative value moves the emoji left.
    qreal offset;
};

// The size goes 112, 128, 142, 128 and the offset -5, 0, 5, 0, so the step from the last pose back
// to the first is no bigger than the others.
const std::array<Frame, 4> frames = {{
    {QColor::fromRgbF(0.94f, 0.96f, 1.0f), 112, -5},
    {QColor::fromRgbF(1.0f, 0.94f, 0.91f), 128, 0},
    {QColor::fromRgbF(0.94f, 0.99f, 0.94f), 142, 5},
    {QColor::fromRgbF(1.0f, 0.96f, 0.88f), 128, 0},
}};

Failure failure(int code, const QString& message) { return Failure{marketplaceDomain, code, message}; }

// The reason a write of the file failed: the system's, read before anything
// else can change errno, when the file itself could not be written.
QString writeFailure(int gifError, const QString& otherwise) {
    const int system = errno;
    // Only these codes stem from a system call. For the rest errno may be unrelated, and 0 means
    // nothing was recorded since the caller cleared it, so both cases use the fallback text.
    const bool fileError = gifError == E_GIF_ERR_OPEN_FAILED || gifError == E_GIF_ERR_WRITE_FAILED ||
                           gifError == E_GIF_ERR_DISK_IS_FULL || gifError == E_GIF_ERR_CLOSE_FAILED;
    return fileError && system != 0 ? qt_error_string(system) : otherwise;
}

// One frame reduced to a palette: index 0 is transparent, then up to 255
// colours chosen by popularity among 15-bit colour buckets, each bucket drawn
// in its nearest palette colour.
struct Indexed {
    QList<GifColorType> palette;
    QByteArray pixels;
};

// Keeps the top five bits of each channel: (255, 128, 7) gives 31, 16 and 0, so bucket 31 * 1024 +
// 16 * 32 + 0 = 32256.
int bucketOf(QRgb rgb) { return ((qRed(rgb) >> 3) << 10) | ((qGreen(rgb) >> 3) << 5) | (qBlue(rgb) >> 3); }

Indexed quantise(const QImage& frame) {
    // The frames are premultiplied; converting first gives the half-covered edge pixels their real
    // colour instead of a darkened one.
    const QImage image = frame.convertToFormat(QImage::Format_ARGB32);
    QHash<int, std::pair<qint64, std::array<qint64, 3>>> buckets;   // count and colour sums
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A GIF pixel is either clear or solid, so alpha 127 is dropped and 128 counts as
            // solid. The second pass must use the same limit, or it would look up buckets that
            // were never counted.
            if (qAlpha(line[x]) < 128) continue;
            auto& [count, sum] = buckets[bucketOf(line[x])];
            ++count;
            sum[0] += qRed(line[x]);
            sum[1] += qGreen(line[x]);
            sum[2] += qBlue(line[x]);
        }
    }
    QList<int> order = buckets.keys();
    // Equal counts fall back to the bucket number, because the hash hands out its keys in no fixed
    // order and the palette would otherwise vary for the same image.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return buckets[a].first != buckets[b].first ? buckets[a].first > buckets[b].first : a < b;
    });
    Indexed indexed;
    indexed.palette.append(GifColorType{0, 0, 0});
    for (qsizetype i = 0; i < order.size() && indexed.palette.size() < paletteSize; ++i) {
        const auto& [count, sum] = buckets[order[i]];
        indexed.palette.append(GifColorType{GifByteType(sum[0] / count), GifByteType(sum[1] / count),
                                            GifByteType(sum[2] / count)});
    }
    QHash<int, GifByteType> nearest;
    // Matching is done once per bucket, not per pixel. A bucket with its own palette entry finds
    // it at distance 0; the less popular ones borrow the closest. This has to run before the
    // palette is padded, or dark buckets could match the black filler.
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it) {
        const auto& [count, sum] = it.value();
        const int r = int(sum[0] / count), g = int(sum[1] / count), b = int(sum[2] / count);
        int best = 1;
        int bestDistance = INT_MAX;
        for (qsizetype i = 1; i < indexed.palette.size(); ++i) {
            const GifColorType& c = indexed.palette[i];
            const int distance = (c.Red - r) * (c.Red - r) + (c.Green - g) * (c.Green - g) + (c.Blue - b) * (c.Blue - b);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = int(i);
            }
        }
        nearest.insert(it.key(), GifByteType(best));
    }
    while (indexed.palette.size() < paletteSize) indexed.palette.append(GifColorType{0, 0, 0});
    indexed.pixels.resize(qsizetype(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            indexed.pixels[y * image.width() + x] =
                char(qAlpha(line[x]) < 128 ? transparentIndex : nearest.value(bucketOf(line[x])));
    }
    return indexed;
}

// Closes the file on early returns only; the error is dropped because the caller is already
// reporting one.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

}  // namespace

QList<QImage> marketplaceGIFFrames(const QString& emoji) {
    QList<QImage> images;
    for (const Frame& frame : frames) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        // An empty list tells createMarketplaceGIF that drawing failed; a partial set is not
        // returned.
        if (image.isNull()) return {};
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(0, 0, side, side), cornerRadius, cornerRadius);
        painter.fillPath(tile, frame.tile);
        QFont font(QStringLiteral("Noto Color Emoji"));
        font.setPixelSize(frame.fontSize);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const qreal width = metrics.horizontalAdvance(emoji);
        const qreal height = metrics.height();
        // Centres by the measured text: a width of 100 with offset -5 starts at (256 - 100) * 0.5
        // - 5 = 73. Glyphs that reach outside the measured box are still drawn.
        painter.drawText(QRectF((side - width) * 0.5 + frame.offset, (side - height) * 0.5, width, height),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, emoji);
        // The painter must let go of the image before it is moved into the list.
        painter.end();
        images.append(std::move(image));
    }
    return images;
}

Result<bool> createMarketplaceGIF(const QString& emoji, const QString& path) {
    // The same directory keeps the rename within one file system, and the random id keeps two
    // simultaneous writes for one path apart.
    const QString temporary = path + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128);
    auto removeTemporary = qScopeGuard([&] { QFile::remove(temporary); });
    int error = 0;
    errno = 0;
    // Declared after the removal guard, so on failure the file is closed first and deleted second.
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpenFileName(QFile::encodeName(temporary).constData(), true, &error));
    if (!gif) return failure(1, writeFailure(error, QStringLiteral("Could not create the GIF file.")));
    const QList<QImage> images = marketplaceGIFFrames(emoji);
    if (images.size() != int(frames.size())) return failure(2, QStringLiteral("Could not prepare the GIF image."));

    // While the file is open giflib keeps its error in the handle; after the close the handle is
    // gone and the code is in `error`.
    const auto finishFailed = [&gif, &error] {
        return failure(3, writeFailure(gif ? gif->Error : error, QStringLiteral("Could not finish the GIF file.")));
    };
    // Drawing may have left an unrelated errno behind, which writeFailure would then report.
    errno = 0;
    // Transparency, delays and looping need the 89a format. The version is written along with the
    // screen description, so it must be chosen before that.
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), side, side, 8, 0, nullptr) == GIF_ERROR) return finishFailed();
    // The NETSCAPE2.0 block with a loop count of 0: the animation repeats without end.
    static const char application[] = "NETSCAPE2.0";
    static const GifByteType loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif.get(), 11, application) == GIF_ERROR ||
        EGifPutExtensionBlock(gif.get(), 3, loop) == GIF_ERROR || EGifPutExtensionTrailer(gif.get()) == GIF_ERROR)
        return finishFailed();
    for (const QImage& image : images) {
        const Indexed indexed = quantise(image);
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_BACKGROUND;   // each frame replaces the last, corners stay clear
        control.DelayTime = delayCentiseconds;
        control.TransparentColor = transparentIndex;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        // giflib accepts only power-of-two palette sizes, which is why quantise pads to 256. The
        // map is local to its frame, as the screen has no global palette.
        std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
            GifMakeMapObject(paletteSize, indexed.palette.constData()), GifFreeMapObject);
        if (!map || EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR ||
            EGifPutImageDesc(gif.get(), 0, 0, side, side, false, map.get()) == GIF_ERROR)
            return finishFailed();
        for (int y = 0; y < side; ++y) {
            auto* line = reinterpret_cast<GifPixelType*>(const_cast<char*>(indexed.pixels.constData()) + y * side);
            if (EGifPutLine(gif.get(), line, side) == GIF_ERROR) return finishFailed();
        }
    }
    // Ownership is released first because the close frees the handle even when it fails; the
    // deleter would otherwise free it twice.
    const int closed = EGifCloseFile(gif.release(), &error);
    if (closed == GIF_ERROR) return finishFailed();
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        return failure(3, qt_error_string(errno));
    removeTemporary.dismiss();
    return true;
}

}  // namespace nubo
