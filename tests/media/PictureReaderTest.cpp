#include "media/PictureReader.h"

#include "support/HostilePictures.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <jpeglib.h>

namespace nubo {
namespace {

// A JPEG written by libjpeg itself, its left half red and its right half blue:
// Qt's writer makes neither CMYK nor full-resolution colour.
QByteArray libjpegPicture(int width, int height, J_COLOR_SPACE space, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    const int channels = space == JCS_CMYK ? 4 : space == JCS_GRAYSCALE ? 1 : 3;
    info.input_components = channels;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    for (int i = 0; i < info.num_components; ++i)
        info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;   // a camera's full-resolution colour
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // CMYK as Adobe writes it, inverted: red is all cyan-less ink times full black.
    const std::vector<JSAMPLE> red = space == JCS_CMYK ? std::vector<JSAMPLE>{255, 0, 0, 255}
                                     : space == JCS_GRAYSCALE ? std::vector<JSAMPLE>{76}
                                                              : std::vector<JSAMPLE>{255, 0, 0};
    const std::vector<JSAMPLE> blue = space == JCS_CMYK ? std::vector<JSAMPLE>{0, 0, 255, 255}
                                      : space == JCS_GRAYSCALE ? std::vector<JSAMPLE>{29}
                                                               : std::vector<JSAMPLE>{0, 0, 255};
    std::vector<JSAMPLE> row(size_t(width) * size_t(channels));
    for (int x = 0; x < width; ++x)
        std::copy_n((x < width / 2 ? red : blue).begin(), channels, row.begin() + x * channels);
    JSAMPROW rows[] = {row.data()};
    while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// `jpeg` with its frame header saying `side` x `side`.
QByteArray jpegClaiming(QByteArray jpeg, int side) {
    qsizetype frame = jpeg.indexOf("\xff\xc0");
    if (frame < 0) frame = jpeg.indexOf("\xff\xc2");
    for (const qsizetype at : {frame + 5, frame + 7}) {
        jpeg[at] = char(side >> 8);
        jpeg[at + 1] = char(side & 0xff);
    }
    return jpeg;
}

// `jpeg` with its last scan given `times` more times before its end.
QByteArray jpegWithScansRepeated(const QByteArray& jpeg, int times) {
    const qsizetype scan = jpeg.lastIndexOf("\xff\xda");
    const qsizetype end = jpeg.lastIndexOf("\xff\xd9");
    return jpeg.left(end) + jpeg.mid(scan, end - scan).repeated(times) + jpeg.mid(end);
}

// `jpeg` with an Exif block after its start that gives `orientation`.
QByteArray jpegOriented(const QByteArray& jpeg, quint16 orientation) {
    QByteArray exif("Exif\0\0MM\0*", 10);
    QDataStream out(&exif, QIODevice::Append);
    out << quint32(8) << quint16(1) << quint16(0x0112) << quint16(3) << quint32(1) << orientation << quint16(0)
        << quint32(0);
    QByteArray marker("\xff\xe1", 2);
    QDataStream length(&marker, QIODevice::Append);
    length << quint16(exif.size() + 2);
    return jpeg.left(2) + marker + exif + jpeg.mid(2);
}

QByteArray written(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

QImage halves(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x) image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

// A PNG whose pixels are `picture` and which carries `extra` chunks before them.
QByteArray pngWith(const QImage& picture, const QByteArray& extra) {
    const QByteArray png = written(picture, "PNG");
    return png.left(33) + extra + png.mid(33);
}

bool near(QRgb pixel, QRgb expected) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 40; };
    return close(qRed(pixel), qRed(expected)) && close(qGreen(pixel), qGreen(expected)) &&
           close(qBlue(pixel), qBlue(expected));
}

TEST(PictureReader, ReadsOrdinaryPicturesAtTheSizeShownWithNothingButThePixels) {
    // Forty compressed texts of 7.9 MB each once inflated: Qt keeps them all with the image.
    QByteArray texts;
    const QByteArray inflated(7900 * 1024, 'x');
    const QByteArray text = QByteArray("Comment\0\0", 9) + qCompress(inflated).mid(4);
    for (int i = 0; i < 40; ++i) texts += test::pngChunk("zTXt", text);
    QByteArray fewTexts;
    for (int i = 0; i < 16; ++i) fewTexts += test::pngChunk("zTXt", QByteArray("Comment\0\0", 9) + qCompress("x").mid(4));
    const QByteArray small = written(halves({320, 240}), "PNG");
    const struct {
        const char* what;
        QByteArray bytes;
        QSize box;
        QSize expected;
    } cases[] = {
        {"a PNG fitted to a box", small, {80, 80}, {80, 60}},
        {"a PNG smaller than its box keeps its size", small, {1000, 1000}, {320, 240}},
        {"a PNG at its own size", small, {}, {320, 240}},
        {"a PNG with forty large compressed texts", pngWith(halves({320, 240}), texts), {160, 160}, {160, 120}},
        {"sixteen small compressed texts", pngWith(halves({320, 240}), fewTexts), {320, 240}, {320, 240}},
        {"a private chunk of 20 MB, read through", pngWith(halves({320, 240}), test::pngChunk("prVt", QByteArray(20 << 20, 'p'))),
         {64, 64}, {64, 48}},
        {"a PNG cut inside its end chunk's checksum", small.left(small.size() - 2), {}, {320, 240}},
        {"a baseline JPEG reduced as it is decoded", written(halves({1600, 1200}), "JPEG"), {200, 200}, {200, 150}},
        {"a progressive JPEG", written(halves({640, 480}), "JPEG", true), {320, 320}, {320, 240}},
        {"a camera's 6000 x 4000 progressive JPEG in full colour", libjpegPicture(6000, 4000, JCS_RGB, true), {300, 300},
         {300, 200}},
        {"a CMYK JPEG", libjpegPicture(320, 240, JCS_CMYK, false), {}, {320, 240}},
        {"a progressive CMYK JPEG", libjpegPicture(320, 240, JCS_CMYK, true), {160, 160}, {160, 120}},
        {"a WebP, through Qt", written(halves({320, 240}), "WEBP"), {80, 80}, {80, 60}},
        {"a BMP, through Qt", written(halves({320, 240}), "BMP"), {}, {320, 240}},
    };
    for (const auto& c : cases) {
        const Picture picture = readPicture(c.bytes, PictureAsk{c.box});
        ASSERT_TRUE(picture.ok()) << c.what << ": " << picture.failure.toStdString();
        EXPECT_EQ(picture.image.size(), c.expected) << c.what;
        EXPECT_TRUE(picture.image.textKeys().isEmpty()) << c.what;
        const QImage& image = picture.image;
        EXPECT_TRUE(near(image.pixel(image.width() / 8, image.height() / 2), qRgb(255, 0, 0))) << c.what;
        EXPECT_TRUE(near(image.pixel(image.width() * 7 / 8, image.height() / 2), qRgb(0, 0, 255))) << c.what;
    }
}

TEST(PictureReader, RefusesWhatWouldHoldTooMuchOrTakeTooLongBeforeDecodingAndSaysWhy) {
    const QString cutShort = QStringLiteral("the file is cut short");
    const QByteArray progressive = written(halves({64, 48}), "JPEG", true);
    const struct {
        const char* what;
        QByteArray bytes;
        QString failure;
    } cases[] = {
        {"a text said to be 2 GB", test::pngClaiming("tEXt", 0x7fffffff, "abc"), cutShort},
        {"a compressed text said to be 2 GB", test::pngClaiming("zTXt", 0x7fffffff, "abc"), cutShort},
        {"an international text said to be 2 GB", test::pngClaiming("iTXt", 0x7fffffff, "abc"), cutShort},
        {"a colour profile said to be 2 GB", test::pngClaiming("iCCP", 0x7fffffff, "abc"), cutShort},
        {"a progressive JPEG said to be 16000 x 16000", test::progressiveJpegClaiming(16000),
         "reading it would take 489 MB, more than the 256 MB a picture may use"},
        {"a progressive CMYK JPEG said to be 11000 x 11000",
         jpegClaiming(libjpegPicture(8, 8, JCS_CMYK, true), 11000), "reading it would take 924 MB"},
        {"a JPEG of 600 scans", jpegWithScansRepeated(progressive, 600), "it is drawn in more than 500 scans"},
        {"a BMP said to be 12000 x 12000", [] {
             QByteArray bmp = written(halves({8, 8}), "BMP");
             QDataStream out(&bmp, QIODevice::ReadWrite);
             out.setByteOrder(QDataStream::LittleEndian);
             out.device()->seek(18);
             out << qint32(12000) << qint32(12000);
             return bmp;
         }(), "reading it would take 550 MB"},
        {"no picture at all", QByteArray("just some text"), "it is not a picture"},
    };
    for (const auto& c : cases) {
        int asked = 0;
        PictureAsk ask{{200, 200}};
        ask.stopped = [&] { return ++asked < 0; };
        const Picture picture = readPicture(c.bytes, ask);
        EXPECT_FALSE(picture.ok()) << c.what;
        EXPECT_FALSE(picture.stopped) << c.what;
        EXPECT_TRUE(picture.failure.startsWith(c.failure)) << c.what << ": " << picture.failure.toStdString();
    }
    // The scans are counted, not the file: as many as an ordinary file has read.
    EXPECT_TRUE(readPicture(jpegWithScansRepeated(progressive, 20)).ok());
}

TEST(PictureReader, TurnsAPhotoAsItsOrientationSaysUnlessTheStoredPixelsAreAsked) {
    const QByteArray upright = written(halves({200, 100}), "JPEG");
    // 6: the stored picture is to be turned a quarter clockwise, so its left (red) half comes on top.
    const QByteArray turned = jpegOriented(upright, 6);
    const Picture shown = readPicture(turned, PictureAsk{{50, 50}});
    ASSERT_TRUE(shown.ok()) << shown.failure.toStdString();
    EXPECT_EQ(shown.size, QSize(100, 200));
    EXPECT_EQ(shown.image.size(), QSize(25, 50));
    EXPECT_TRUE(near(shown.image.pixel(12, 5), qRgb(255, 0, 0)));
    EXPECT_TRUE(near(shown.image.pixel(12, 45), qRgb(0, 0, 255)));

    PictureAsk stored{{50, 50}};
    stored.oriented = false;
    const Picture asStored = readPicture(turned, stored);
    EXPECT_EQ(asStored.image.size(), QSize(50, 25));
    EXPECT_TRUE(near(asStored.image.pixel(5, 12), qRgb(255, 0, 0)));
}

TEST(PictureReader, AStopIsHeardInsideAPictureAndWhileWaitingForMemory) {
    const QByteArray large = libjpegPicture(6000, 4000, JCS_RGB, true);
    for (const QByteArray& bytes : {large, written(halves({3000, 2000}), "PNG")}) {
        int asked = 0;
        PictureAsk ask{{100, 100}};
        ask.stopped = [&] { return ++asked >= 3; };
        const Picture picture = readPicture(bytes, ask);
        EXPECT_TRUE(picture.stopped);
        EXPECT_FALSE(picture.ok());
        EXPECT_EQ(asked, 3);
    }

    // A read holding 138 MB of the budget is held inside its picture; a
    // second one, waiting for memory, hears its stop.
    std::atomic<bool> firstInside = false;
    std::atomic<bool> letFirstGo = false;
    std::thread first([&] {
        PictureAsk ask{{100, 100}};
        ask.stopped = [&] {
            firstInside = true;
            while (!letFirstGo) std::this_thread::yield();
            return false;
        };
        EXPECT_TRUE(readPicture(large, ask).ok());
    });
    while (!firstInside) std::this_thread::yield();
    std::atomic<bool> stopSecond = false;
    std::thread second([&] {
        PictureAsk ask{{100, 100}};
        ask.stopped = [&] { return stopSecond.load(); };
        const Picture picture = readPicture(large, ask);
        EXPECT_TRUE(picture.stopped);
    });
    stopSecond = true;
    second.join();
    letFirstGo = true;
    first.join();
}

}  // namespace
}  // namespace nubo
