#include "ui/VideoFrameImage.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace nubo;

namespace {

struct Yuv {
    int y, u, v;
};

// A 4:2:0 frame whose pixel (x, y) is `pixel(x, y)`; U and V come from the
// top-left pixel of each 2x2 block.
QVideoFrame yuvFrame(QVideoFrameFormat::PixelFormat pixelFormat, QSize size, const std::function<Yuv(int, int)>& pixel,
                     QVideoFrameFormat::ColorSpace space = QVideoFrameFormat::ColorSpace_BT601,
                     QVideoFrameFormat::ColorRange range = QVideoFrameFormat::ColorRange_Video) {
    QVideoFrameFormat format(size, pixelFormat);
    format.setColorSpace(space);
    format.setColorRange(range);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly)) return {};
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const Yuv p = pixel(x, y);
            frame.bits(0)[y * frame.bytesPerLine(0) + x] = uchar(p.y);
            if (x % 2 || y % 2) continue;
            const int cx = x / 2, cy = y / 2;
            switch (pixelFormat) {
            case QVideoFrameFormat::Format_NV12:
            case QVideoFrameFormat::Format_NV21: {
                uchar* uv = frame.bits(1) + cy * frame.bytesPerLine(1) + cx * 2;
                const bool nv12 = pixelFormat == QVideoFrameFormat::Format_NV12;
                uv[0] = uchar(nv12 ? p.u : p.v);
                uv[1] = uchar(nv12 ? p.v : p.u);
                break;
            }
            default: {
                const bool yv12 = pixelFormat == QVideoFrameFormat::Format_YV12;
                frame.bits(yv12 ? 2 : 1)[cy * frame.bytesPerLine(1) + cx] = uchar(p.u);
                frame.bits(yv12 ? 1 : 2)[cy * frame.bytesPerLine(2) + cx] = uchar(p.v);
            }
            }
        }
    frame.unmap();
    return frame;
}

void expectColour(const QImage& image, QPoint at, QColor expected, const char* what) {
    const QColor got = image.pixelColor(at);
    EXPECT_NEAR(got.red(), expected.red(), 3) << what << " at " << at.x() << "," << at.y();
    EXPECT_NEAR(got.green(), expected.green(), 3) << what << " at " << at.x() << "," << at.y();
    EXPECT_NEAR(got.blue(), expected.blue(), 3) << what << " at " << at.x() << "," << at.y();
}

}  // namespace

// Red on the left, blue on the right (BT.601, video range), shrunk to a
// quarter in every 4:2:0 layout, from an odd-sized frame so the last row and
// column have chroma only on one side.
TEST(VideoFrameImage, ConvertsAndShrinksEvery420Layout) {
    const Yuv red{81, 90, 240}, blue{41, 240, 110};
    for (const auto format : {QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::Format_YV12,
                              QVideoFrameFormat::Format_NV12, QVideoFrameFormat::Format_NV21}) {
        const QVideoFrame frame = yuvFrame(format, QSize(127, 63), [&](int x, int) { return x < 64 ? red : blue; });
        ASSERT_TRUE(frame.isValid()) << format;
        const QImage image = videoFrameImage(frame, QSize(32, 16));
        ASSERT_EQ(image.size(), QSize(32, 16)) << format;
        const auto name = QVideoFrameFormat::pixelFormatToString(format).toStdString();
        expectColour(image, {2, 8}, Qt::red, name.c_str());
        expectColour(image, {29, 15}, Qt::blue, name.c_str());
        // At its own size the frame comes out whole.
        EXPECT_EQ(videoFrameImage(frame, frame.size()).size(), frame.size());
    }
}

// Each output pixel averages the area it covers: one-pixel stripes of black
// and white shrink to grey, not to whichever stripe a single sample hits.
// The colour space and range of the frame choose the matrix.
TEST(VideoFrameImage, AveragesTheAreaAndFollowsTheColourSpace) {
    const QVideoFrame stripes = yuvFrame(QVideoFrameFormat::Format_YUV420P, QSize(64, 64), [](int x, int) {
        return x % 2 ? Yuv{235, 128, 128} : Yuv{16, 128, 128};
    });
    const QImage grey = videoFrameImage(stripes, QSize(16, 16));
    for (const QPoint at : {QPoint(0, 0), QPoint(7, 9), QPoint(15, 15)}) expectColour(grey, at, QColor(128, 128, 128), "grey");

    // Red in BT.709, full range, beside white.
    const QVideoFrame bt709 = yuvFrame(
        QVideoFrameFormat::Format_NV12, QSize(32, 32),
        [](int x, int) { return x < 16 ? Yuv{54, 99, 255} : Yuv{255, 128, 128}; }, QVideoFrameFormat::ColorSpace_BT709,
        QVideoFrameFormat::ColorRange_Full);
    const QImage converted = videoFrameImage(bt709, QSize(32, 32));
    expectColour(converted, {3, 3}, Qt::red, "BT.709 red");
    expectColour(converted, {28, 3}, Qt::white, "BT.709 white");
}

TEST(VideoFrameImage, ScalesRgbFramesAndRefusesWhatItCannotRead) {
    QVideoFrame rgb(QVideoFrameFormat(QSize(40, 20), QVideoFrameFormat::pixelFormatFromImageFormat(QImage::Format_RGB32)));
    ASSERT_TRUE(rgb.map(QVideoFrame::WriteOnly));
    for (int y = 0; y < 20; ++y) {
        auto* line = reinterpret_cast<QRgb*>(rgb.bits(0) + y * rgb.bytesPerLine(0));
        for (int x = 0; x < 40; ++x) line[x] = x < 20 ? qRgb(0, 200, 0) : qRgb(200, 0, 200);
    }
    rgb.unmap();
    const QImage half = videoFrameImage(rgb, QSize(20, 10));
    ASSERT_EQ(half.size(), QSize(20, 10));
    expectColour(half, {2, 5}, QColor(0, 200, 0), "RGB left");
    expectColour(half, {17, 5}, QColor(200, 0, 200), "RGB right");
    // At its own size it is a copy, still readable once the frame is unmapped.
    expectColour(videoFrameImage(rgb, rgb.size()), {39, 19}, QColor(200, 0, 200), "RGB copy");

    EXPECT_TRUE(videoFrameImage(QVideoFrame(), QSize(10, 10)).isNull());
    EXPECT_TRUE(videoFrameImage(rgb, QSize(0, 10)).isNull());
    // Packed 4:2:2 is left to Qt's own conversion.
    EXPECT_TRUE(videoFrameImage(QVideoFrame(QVideoFrameFormat(QSize(8, 8), QVideoFrameFormat::Format_UYVY)), QSize(4, 4))
                    .isNull());
}
