/*
 * Turns a video frame into an RGB image of a requested size on the CPU. videoFrameImage maps the
 * frame, then either wraps its pixels in a QImage and scales that, or describes its planes in a
 * Planes420 and passes them to convert420. That conversion takes its sample positions from tapsFor
 * and its colour coefficients from matrixFor. The mapped memory is valid only until unmap(), so
 * the result must own its pixels by then.
 */
#include "ui/VideoFrameImage.h"

#include <QVideoFrame>

#include <algorithm>
#include <vector>

namespace nubo {

namespace {

// Which source pixels an output pixel averages, along one axis: the area
// [first, first + span) it covers, sampled at most four times.
struct Taps {
    int first = 0;
    int step = 1;
    int count = 1;
    int centre = 0;
};

// Splits the source axis into one area per output pixel. Shrinking 1920 to 192 gives pixel 0 the
// area 0 to 9: span 10, step 3, count 4, so samples 0, 3, 6 and 9, with centre 4. When enlarging,
// an area can come out empty; end is then raised to first + 1, so count is at least 1 and the
// average never divides by zero. The 64-bit product keeps large sizes from overflowing.
std::vector<Taps> tapsFor(int source, int output) {
    std::vector<Taps> taps(static_cast<size_t>(output));
    for (int i = 0; i < output; ++i) {
        const int first = int(qint64(i) * source / output);
        const int end = std::max(first + 1, int(qint64(i + 1) * source / output));
        const int span = end - first;
        const int step = (span + 3) / 4;
        taps[size_t(i)] = {first, step, (span + step - 1) / step, (first + end - 1) / 2};
    }
    return taps;
}

// Fixed-point (16 bits) YUV to RGB of one colour space and range.
struct YuvMatrix {
    int luma;   // scale of Y once its offset is taken off
    int lumaOffset;
    // Chroma scales for red, green and blue. The green ones are stored positive and subtracted in
    // convert420.
    int rv, gu, gv, bu;
};

// Derives the coefficients from the red and blue weights of the colour space; green is what
// remains to 1. A range other than full counts as limited, where Y spans 219 steps from 16 and
// chroma 224, so both are stretched to 255: luma becomes 255/219 * 65536, rounded to 76309.
YuvMatrix matrixFor(const QVideoFrameFormat& format) {
    double kr = 0.299, kb = 0.114;   // BT.601, also for unmarked video
    switch (format.colorSpace()) {
    case QVideoFrameFormat::ColorSpace_BT709:
    case QVideoFrameFormat::ColorSpace_AdobeRgb: kr = 0.2126, kb = 0.0722; break;
    case QVideoFrameFormat::ColorSpace_BT2020: kr = 0.2627, kb = 0.0593; break;
    default: break;
    }
    const double kg = 1.0 - kr - kb;
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    const double luma = full ? 1.0 : 255.0 / 219.0;
    const double chroma = full ? 1.0 : 255.0 / 224.0;
    const auto fixed = [](double v) { return int(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); };
    return {fixed(luma),
            full ? 0 : 16,
            fixed(2 * (1 - kr) * chroma),
            fixed(2 * kb * (1 - kb) / kg * chroma),
            fixed(2 * kr * (1 - kr) / kg * chroma),
            fixed(2 * (1 - kb) * chroma)};
}

inline int clampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The mapped planes of a 4:2:0 frame: U and V each at half the width and
// height, either in planes of their own or interleaved in one.
struct Planes420 {
    const uchar* y;
    int yStride;
    const uchar* u;
    const uchar* v;
    int chromaStride;
    int chromaStep;   // 1 for planar, 2 for interleaved
};

QImage convert420(const Planes420& p, QSize source, QSize size, const YuvMatrix& m) {
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) return {};
    const std::vector<Taps> columns = tapsFor(source.width(), size.width());
    const std::vector<Taps> rows = tapsFor(source.height(), size.height());
    // Rounded up, as an odd last column or row still has a chroma sample: 1079 pixels have 540.
    const int chromaWidth = (source.width() + 1) / 2, chromaHeight = (source.height() + 1) / 2;
    for (int oy = 0; oy < size.height(); ++oy) {
        const Taps& row = rows[size_t(oy)];
        // Chroma is not averaged like luma: the one sample nearest the centre of the area serves
        // the whole output pixel.
        const int cy = std::min(row.centre / 2, chromaHeight - 1);
        const uchar* uRow = p.u + qsizetype(cy) * p.chromaStride;
        const uchar* vRow = p.v + qsizetype(cy) * p.chromaStride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(oy));
        for (int ox = 0; ox < size.width(); ++ox) {
            const Taps& column = columns[size_t(ox)];
            int sum = 0;
            for (int j = 0, sy = row.first; j < row.count; ++j, sy += row.step) {
                const uchar* yRow = p.y + qsizetype(sy) * p.yStride;
                for (int i = 0, sx = column.first; i < column.count; ++i, sx += column.step) sum += yRow[sx];
            }
            const int samples = row.count * column.count;
            // Adding half the sample count rounds the average. In limited range an average of 235
            // gives 219 * 76309, which comes out as 255 after the shift, and 16 gives 0.
            const int luma = ((sum + samples / 2) / samples - m.lumaOffset) * m.luma;
            const int cx = std::min(column.centre / 2, chromaWidth - 1) * p.chromaStep;
            // Chroma bytes are stored around 128, which stands for no colour.
            const int u = uRow[cx] - 128, v = vRow[cx] - 128;
            const int r = (luma + m.rv * v + 32768) >> 16;
            const int g = (luma - m.gu * u - m.gv * v + 32768) >> 16;
            const int b = (luma + m.bu * u + 32768) >> 16;
            // Y and chroma can combine to values outside 0 to 255, so each channel is clamped
            // before packing.
            out[ox] = qRgb(clampByte(r), clampByte(g), clampByte(b));
        }
    }
    return image;
}

}  // namespace

QImage videoFrameImage(const QVideoFrame& frame, QSize size) {
    if (!frame.isValid() || size.isEmpty()) return {};
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const QImage::Format imageFormat = QVideoFrameFormat::imageFormatFromPixelFormat(format);
    const bool yuv = format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12 ||
                     format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21;
    if (!yuv && imageFormat == QImage::Format_Invalid) return {};

    QVideoFrame mapped = frame;   // map() is not const; the frame counts and locks its own mappings
    if (!mapped.map(QVideoFrame::ReadOnly)) return {};
    const QSize source = mapped.size();
    QImage image;
    if (!yuv) {
        // This QImage borrows the mapped memory without copying it, so it must not be what is
        // returned after unmap().
        const QImage view(mapped.bits(0), source.width(), source.height(), mapped.bytesPerLine(0), imageFormat);
        image = view.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.constBits() == view.constBits()) image = view.copy();   // same size: scaled() shares the buffer
    } else if (!source.isEmpty()) {
        const bool interleaved = format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21;
        // The chroma pointers start null and stay so if the frame has too few planes; the check
        // before convert420 then leaves the image null.
        Planes420 planes{mapped.bits(0), mapped.bytesPerLine(0), nullptr, nullptr, 0, interleaved ? 2 : 1};
        if (interleaved) {
            const uchar* uv = mapped.bits(1);
            // NV12 stores each pair as U, V and NV21 as V, U, so the two pointers start one byte
            // apart and both advance by chromaStep 2.
            planes.u = format == QVideoFrameFormat::Format_NV12 ? uv : uv + 1;
            planes.v = format == QVideoFrameFormat::Format_NV12 ? uv + 1 : uv;
            planes.chromaStride = mapped.bytesPerLine(1);
        } else if (mapped.planeCount() >= 3) {
            // YV12 keeps its V plane before its U plane.
            const bool swapped = format == QVideoFrameFormat::Format_YV12;
            planes.u = mapped.bits(swapped ? 2 : 1);
            planes.v = mapped.bits(swapped ? 1 : 2);
            planes.chromaStride = mapped.bytesPerLine(1);
        }
        if (planes.y && planes.u && planes.v)
            image = convert420(planes, source, size, matrixFor(mapped.surfaceFormat()));
    }
    mapped.unmap();
    return image;
}

}  // namespace nubo
