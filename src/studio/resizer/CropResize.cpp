#include "studio/resizer/CropResize.h"

#include "core/AtomicFile.h"
#include "media/PngFile.h"
#include "studio/resizer/ResizerRules.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <vector>

namespace nubo {

namespace {

Failure resizerFailure(int code, const QString& message) { return Failure{resizerDomain, code, message}; }

// Pictures larger than this decoded are refused; 24 MP photos need ~100 MB.
constexpr int pictureLimitMb = 1024;

constexpr int weightBits = 14;

// For each pixel along one axis of the output, the source pixels it is made
// of and their weights, which add up to 1 << weightBits: the area it covers
// when shrinking, the two nearest pixel centres when growing.
struct Taps {
    std::vector<int> first;     // first source pixel, per output pixel
    std::vector<int> start;     // into weights, per output pixel and one past the last
    std::vector<int> weights;

    int count(int i) const { return start[size_t(i) + 1] - start[size_t(i)]; }
};

Taps tapsFor(int source, int target) {
    Taps taps;
    taps.start.push_back(0);
    const double step = double(source) / target;
    std::vector<double> shares;
    for (int i = 0; i < target; ++i) {
        shares.clear();
        int first = 0;
        if (target < source) {
            const double from = i * step;
            const double to = std::min(double(source), (i + 1) * step);
            first = int(from);
            for (int j = first; j < source && j < to; ++j)
                shares.push_back(std::min(to, j + 1.0) - std::max(from, double(j)));
        } else {
            const double centre = std::clamp((i + 0.5) * step - 0.5, 0.0, source - 1.0);
            first = int(centre);
            const double right = centre - first;
            shares.push_back(1 - right);
            if (right > 0 && first + 1 < source)
                shares.push_back(right);
        }
        double total = 0;
        for (double share : shares)
            total += share;
        int sum = 0;
        for (double share : shares) {
            taps.weights.push_back(int(std::lround(share / total * (1 << weightBits))));
            sum += taps.weights.back();
        }
        // Rounding must not brighten or darken: the largest weight takes the rest.
        const auto largest = std::max_element(taps.weights.begin() + taps.start.back(), taps.weights.end());
        *largest += (1 << weightBits) - sum;
        taps.first.push_back(first);
        taps.start.push_back(int(taps.weights.size()));
    }
    return taps;
}

// Scales the premultiplied `source` to the size of `target` one row at a time:
// each source row is scaled across once, into a few rows kept with 8 more bits,
// and each output row is made from those, so the work can stop between rows.
// False once `stopped` said so.
bool scaleInBands(const QImage& source, QImage& target, const std::function<bool()>& stopped) {
    const int width = target.width();
    const Taps across = tapsFor(source.width(), width);
    const Taps down = tapsFor(source.height(), target.height());
    int kept = 1;
    for (int y = 0; y < target.height(); ++y)
        kept = std::max(kept, down.count(y));
    // Source row r is kept in slot r % kept until a row `kept` further down needs it.
    std::vector<quint16> rows(size_t(kept) * width * 4);
    std::vector<quint32> sums(size_t(width) * 4);
    int nextRow = 0;
    BandedStop stop(stopped);
    for (int y = 0; y < target.height(); ++y) {
        const int first = down.first[size_t(y)];
        const int count = down.count(y);
        for (; nextRow < first + count; ++nextRow) {
            const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(nextRow));
            quint16* out = rows.data() + size_t(nextRow % kept) * width * 4;
            for (int x = 0; x < width; ++x) {
                const quint32* pixel = in + across.first[size_t(x)];
                const int* weight = across.weights.data() + across.start[size_t(x)];
                quint32 c0 = 0, c1 = 0, c2 = 0, c3 = 0;
                for (int k = 0, n = across.count(x); k < n; ++k) {
                    const quint32 p = pixel[k];
                    const auto w = quint32(weight[k]);
                    c0 += (p & 0xff) * w;
                    c1 += (p >> 8 & 0xff) * w;
                    c2 += (p >> 16 & 0xff) * w;
                    c3 += (p >> 24) * w;
                }
                constexpr int shift = weightBits - 8;
                constexpr quint32 half = 1u << (shift - 1);
                out[4 * x] = quint16((c0 + half) >> shift);
                out[4 * x + 1] = quint16((c1 + half) >> shift);
                out[4 * x + 2] = quint16((c2 + half) >> shift);
                out[4 * x + 3] = quint16((c3 + half) >> shift);
            }
            if (stop.after(source.width()))
                return false;
        }
        std::fill(sums.begin(), sums.end(), 0u);
        const int* weight = down.weights.data() + down.start[size_t(y)];
        for (int k = 0; k < count; ++k) {
            const quint16* row = rows.data() + size_t((first + k) % kept) * width * 4;
            const auto w = quint32(weight[k]);
            for (size_t i = 0; i < sums.size(); ++i)
                sums[i] += row[i] * w;
        }
        // Each channel is at most alpha in every source pixel, so it stays so here.
        constexpr int shift = weightBits + 8;
        constexpr quint32 half = 1u << (shift - 1);
        auto* out = reinterpret_cast<quint32*>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32* c = sums.data() + 4 * x;
            out[x] = (c[0] + half) >> shift | ((c[1] + half) >> shift) << 8 | ((c[2] + half) >> shift) << 16 |
                     ((c[3] + half) >> shift) << 24;
        }
        if (stop.after(width))
            return false;
    }
    return true;
}

}  // namespace

std::optional<Failure> cropResize(const QString& source, const QString& destination, int width, int height,
                                  bool freeCrop, const std::function<bool()>& stopped) {
    const auto cutShort = [&] {
        return resizerFailure(5, QStringLiteral("Stopped before %1 was written.").arg(QFileInfo(destination).fileName()));
    };
    const auto unreadable = [&] {
        return resizerFailure(1, QStringLiteral("Could not open %1.").arg(QFileInfo(source).fileName()));
    };
    const auto cropOf = [&](QSize size) { return resizer::cropRectangle(size, width, height, freeCrop); };

    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    // The cropped part only, premultiplied. A PNG is read a band of rows at a
    // time, as it is the large case; other kinds are read whole by Qt, which
    // cannot stop inside a picture.
    QImage image;
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
    if (file.peek(8) == pngSignature) {
        switch (readPngInBands(file, cropOf, qint64(pictureLimitMb) << 20, stopped, &image, nullptr)) {
        case BandedResult::stopped:
            return cutShort();
        case BandedResult::failed:
            return unreadable();
        case BandedResult::done:
            break;
        }
    } else {
        QImageReader reader(&file);
        // The stored pixels, as written: the orientation tag is not applied.
        reader.setAutoTransform(false);
        reader.setAllocationLimit(pictureLimitMb);
        const QImage whole = reader.read();
        if (whole.isNull())
            return unreadable();
        if (stopped && stopped())
            return cutShort();
        image = whole.copy(cropOf(whole.size())).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return resizerFailure(2, QStringLiteral("Could not prepare resized image."));
    }
    file.close();

    // A fresh image carries none of the source's text keys into the PNG.
    QImage resized(width, height, QImage::Format_ARGB32_Premultiplied);
    if (resized.isNull())
        return resizerFailure(3, QStringLiteral("Could not create resized output."));
    if (!scaleInBands(image, resized, stopped))
        return cutShort();
    image = QImage();   // gone before the encoder's buffer grows

    QString reason;
    switch (writePngInBands(destination, resized, stopped, &reason)) {
    case BandedResult::stopped:
        return cutShort();
    case BandedResult::failed:
        // Named as the exports name theirs: which file, then the system's reason.
        return resizerFailure(4, QStringLiteral("Could not save resized output: ") + AtomicFile::chosenNotWritten(destination, reason));
    case BandedResult::done:
        break;
    }
    return std::nullopt;
}

}  // namespace nubo
