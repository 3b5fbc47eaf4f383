#include "studio/resizer/CropResize.h"

#include "core/AtomicFile.h"
#include "core/AttachmentCopy.h"
#include "core/RegularFile.h"
#include "media/JpegFile.h"
#include "media/PictureReader.h"
#include "media/PngFile.h"
#include "studio/resizer/ResizerRules.h"
#include "ui/IsolatedText.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace nubo {

namespace {

Failure resizerFailure(int code, const QString& message) { return Failure{resizerDomain, code, message}; }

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
        // Rounded as running sums, so the weights add up to exactly one.
        double running = 0;
        int given = 0;
        for (double share : shares) {
            running += share / total;
            const int upTo = int(std::lround(running * (1 << weightBits)));
            taps.weights.push_back(upTo - given);
            given = upTo;
        }
        taps.first.push_back(first);
        taps.start.push_back(int(taps.weights.size()));
    }
    return taps;
}

// Scales the premultiplied `source` to the size of `target` one output row at
// a time, each made from source rows scaled across (kept with 8 more bits);
// the last two of those are kept, which is all that neighbouring output rows
// share, so the work holds no second picture and can stop between rows.
// False once `stopped` said so.
bool scaleInBands(const QImage& source, QImage& target, const std::function<bool()>& stopped) {
    const int width = target.width();
    const Taps across = tapsFor(source.width(), width);
    const Taps down = tapsFor(source.height(), target.height());
    struct Row {
        int index = -1;
        std::vector<quint16> values;
    };
    Row kept[2];
    for (Row& row : kept)
        row.values.resize(size_t(width) * 4);
    int older = 0;
    const auto scaledAcross = [&](int index, Row& row) {
        const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(index));
        quint16* out = row.values.data();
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
        row.index = index;
    };

    std::vector<quint32> sums(size_t(width) * 4);
    BandedStop stop(stopped);
    for (int y = 0; y < target.height(); ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int* weight = down.weights.data() + down.start[size_t(y)];
        for (int k = 0, n = down.count(y); k < n; ++k) {
            const int index = down.first[size_t(y)] + k;
            Row* row = kept[0].index == index ? &kept[0] : kept[1].index == index ? &kept[1] : nullptr;
            if (!row) {
                row = &kept[older];
                older ^= 1;
                scaledAcross(index, *row);
                if (stop.after(source.width()))
                    return false;
            }
            const auto w = quint32(weight[k]);
            for (size_t i = 0; i < sums.size(); ++i)
                sums[i] += row->values[i] * w;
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
                                  bool freeCrop, const std::function<bool()>& stopped, RunningWrite* write) {
    const auto cutShort = [&] {
        return resizerFailure(5, QStringLiteral("Stopped before %1 was written.").arg(isolatedText(QFileInfo(destination).fileName())));
    };
    // The name the user picked (an import's copy has a UUID before it); what
    // is wrong goes after it when the reader could say.
    const auto unreadable = [&](QString reason = {}) {
        const QString name = isolatedText(AttachmentCopy::pickedName(resizer::importPrefix, source));
        if (reason.isEmpty())
            return resizerFailure(1, QStringLiteral("Could not open %1.").arg(name));
        if (reason.size() > 1 && reason[1].isLower())
            reason[0] = reason[0].toLower();
        if (reason.endsWith(u'.'))
            reason.chop(1);
        return resizerFailure(1, QStringLiteral("Could not open %1: %2.").arg(name, reason));
    };
    const auto cropOf = [&](QSize size) { return resizer::cropRectangle(size, width, height, freeCrop); };

    QString openFailure;
    const std::unique_ptr<RegularFile> opened = RegularFile::open(source, largestPictureLimit, &openFailure);
    if (!opened)
        return unreadable(openFailure);
    RegularFile& file = *opened;
    // The cropped part only, premultiplied. PNGs and JPEGs, the large cases,
    // are read a band of rows at a time; other kinds are read whole by the
    // picture reader, in their stored orientation as written, then cropped.
    QImage image;
    const QByteArray head = file.peek(8);
    QString readFailure;
    CroppedRows cropped(cropOf);
    const ReadBounds bounds{largestPictureLimit, stopped, {}};
    BandedResult read = BandedResult::notHandled;
    if (head == "\x89PNG\r\n\x1a\n")
        read = readPng(file, cropped, bounds, &readFailure);
    else if (isJpeg(head))
        read = readJpeg(file, cropped, bounds, &readFailure);
    switch (read) {
    case BandedResult::stopped:
        return cutShort();
    case BandedResult::failed:
        return unreadable(readFailure);
    case BandedResult::done:
        image = cropped.result();
        break;
    case BandedResult::notHandled: {
        if (!file.seek(0))
            return unreadable();
        PictureAsk ask;   // the stored size and pixels
        ask.oriented = false;
        ask.byteLimit = largestPictureLimit;
        ask.stopped = stopped;
        Picture whole = readPicture(file, ask);
        if (whole.stopped)
            return cutShort();
        if (!whole.ok())
            return unreadable(whole.failure);
        const QRect crop = cropOf(whole.image.size());
        image = crop == whole.image.rect() ? std::move(whole.image) : whole.image.copy(crop);
        if (image.isNull())
            return resizerFailure(2, QStringLiteral("Could not prepare resized image."));
        break;
    }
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
    switch (writePngInBands(destination, resized, stopped, &reason, write)) {
    case BandedResult::stopped:
        return cutShort();
    case BandedResult::failed:
        // Named as the exports name theirs: which file, then the system's reason.
        return resizerFailure(4, QStringLiteral("Could not save resized output: ") + AtomicFile::chosenNotWritten(destination, reason));
    case BandedResult::done:
    case BandedResult::notHandled:
        break;
    }
    return std::nullopt;
}

}  // namespace nubo
