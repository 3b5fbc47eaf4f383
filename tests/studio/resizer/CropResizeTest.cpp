#include "studio/resizer/CropResize.h"

#include "core/AttachmentCopy.h"
#include "core/support/FileBytes.h"
#include "studio/resizer/ResizerRules.h"
#include "support/HostilePictures.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace nubo {

namespace {

QImage noise(QSize size, QImage::Format format, quint32 seed) {
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate());
    return image.convertToFormat(format);
}

// Qt writes no interlaced PNGs; this one is Adam7, of semi-transparent noise.
bool writeInterlaced(const QString& path, const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!file || setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width(), image.height(), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int pass = png_set_interlace_handling(png); pass > 0; --pass)
        for (int y = 0; y < image.height(); ++y)
            png_write_row(png, image.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// What cropResize made and what Qt reads, compared as the premultiplied pixels they are scaled as.
QImage premultiplied(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int(p >> shift & 0xff) - int(q >> shift & 0xff)));
        }
    return largest;
}

}  // namespace

TEST(CropResize, KeepsThePixelsOfEveryKindOfPictureItCrops) {
    QTemporaryDir dir;
    const QSize size(37, 23);
    const QImage argb = noise(size, QImage::Format_ARGB32, 1);
    QImage indexed = argb.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QList<QRgb> colours = indexed.colorTable();
    for (qsizetype i = 0; i < colours.size(); i += 3)
        colours[i] = qRgba(qRed(colours[i]), qGreen(colours[i]), qBlue(colours[i]), int(i % 256));   // a tRNS chunk
    indexed.setColorTable(colours);
    const auto saved = [](const QImage& image, const char* format, bool progressive = false) {
        return [=](const QString& path) {
            QImageWriter writer(path, format);
            writer.setProgressiveScanWrite(progressive);
            return writer.write(image);
        };
    };
    const struct {
        const char* kind;
        std::function<bool(const QString&)> write;
    } cases[] = {
        {"RGBA", saved(argb, "PNG")},
        {"RGB", saved(noise(size, QImage::Format_RGB32, 2), "PNG")},
        {"16-bit RGBA", saved(noise(size, QImage::Format_RGBA64, 3), "PNG")},
        {"grey", saved(noise(size, QImage::Format_Grayscale8, 4), "PNG")},
        {"16-bit grey", saved(noise(size, QImage::Format_Grayscale16, 5), "PNG")},
        {"palette with alpha", saved(indexed, "PNG")},
        {"1-bit", saved(noise(size, QImage::Format_Mono, 6), "PNG")},
        {"interlaced", [&](const QString& path) { return writeInterlaced(path, argb); }},
        {"JPEG", saved(noise(size, QImage::Format_RGB32, 7), "JPEG")},
        {"grey JPEG", saved(noise(size, QImage::Format_Grayscale8, 8), "JPEG")},
        {"progressive JPEG", saved(noise(size, QImage::Format_RGB32, 9), "JPEG", true)},
        // Kinds other than PNG and JPEG are read whole, then cropped.
        {"BMP", saved(noise(size, QImage::Format_RGB32, 10), "BMP")},
    };
    for (const auto& c : cases) {
        const QString source = dir.filePath(QStringLiteral("source"));
        QFile::remove(source);
        ASSERT_TRUE(c.write(source)) << c.kind;
        const QImage whole = QImageReader(source).read();
        ASSERT_FALSE(whole.isNull()) << c.kind;
        // Columns cut from the sides, then rows from top and bottom; the size kept, so nothing is scaled.
        for (const QSize out : {QSize(11, 23), QSize(37, 9)}) {
            const QString destination = dir.filePath(QStringLiteral("out.png"));
            ASSERT_FALSE(cropResize(source, destination, out.width(), out.height(), false)) << c.kind;
            const QImage written(destination);
            const QImage expected = whole.copy(resizer::cropRectangle(size, out.width(), out.height(), false));
            ASSERT_EQ(written.size(), out) << c.kind;
            EXPECT_EQ(largestDifference(premultiplied(written), premultiplied(expected)), 0) << c.kind << " " << out.width();
        }
    }
}

TEST(CropResize, ScalesLikeQtsSmoothScalingInBothDirections) {
    QTemporaryDir dir;
    // Gentle gradients of colour and alpha, where any two careful scalings agree
    // within a level or two; a row or a weight out of place does not.
    const auto gradient = [](QSize size) {
        QImage image(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgba(40 + x / 2, 200 - y / 2, (x + y) / 4 + 10, 100 + (x + 2 * y) / 8));
        return image;
    };
    const struct {
        QSize source;
        QSize out;
    } cases[] = {
        {{300, 200}, {97, 61}},    // shrinking
        {{60, 40}, {150, 100}},    // growing
        {{300, 20}, {45, 140}},    // one each way
        {{301, 199}, {300, 199}},  // by less than a pixel
    };
    for (const auto& c : cases) {
        const QString source = dir.filePath(QStringLiteral("source.png"));
        const QImage image = gradient(c.source);
        ASSERT_TRUE(image.save(source, "PNG"));
        const QString destination = dir.filePath(QStringLiteral("out.png"));
        ASSERT_FALSE(cropResize(source, destination, c.out.width(), c.out.height(), true));
        const QImage expected = premultiplied(image).scaled(c.out, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage written(destination);
        ASSERT_EQ(written.size(), c.out);
        EXPECT_LE(largestDifference(premultiplied(written), premultiplied(expected)), 2) << c.out.width();
    }

    // Hundreds of pixels into one, where Qt's own scaling strays by a few
    // levels: each pixel is the mean of the 333 x 450 it covers.
    const QImage large = premultiplied(gradient({999, 900}));
    ASSERT_TRUE(large.save(dir.filePath(QStringLiteral("large.png")), "PNG"));
    ASSERT_FALSE(cropResize(dir.filePath(QStringLiteral("large.png")), dir.filePath(QStringLiteral("out.png")), 3, 2, true));
    const QImage written = premultiplied(QImage(dir.filePath(QStringLiteral("out.png"))));
    ASSERT_EQ(written.size(), QSize(3, 2));
    QImage means(3, 2, QImage::Format_ARGB32_Premultiplied);
    for (int oy = 0; oy < 2; ++oy)
        for (int ox = 0; ox < 3; ++ox) {
            double sums[4] = {};
            for (int y = oy * 450; y < (oy + 1) * 450; ++y)
                for (int x = ox * 333; x < (ox + 1) * 333; ++x)
                    for (int channel = 0; channel < 4; ++channel)
                        sums[channel] += large.pixel(x, y) >> (8 * channel) & 0xff;
            QRgb mean = 0;
            for (int channel = 0; channel < 4; ++channel)
                mean |= QRgb(std::lround(sums[channel] / (333 * 450))) << (8 * channel);
            means.setPixel(ox, oy, mean);
        }
    EXPECT_LE(largestDifference(written, means), 1);
}

TEST(CropResize, AStopWhileAnyStepRunsEndsItWithoutWritingAFile) {
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("out.png"));
    // How often a picture's work asks whether to stop; `stopAt` says yes at that call.
    const auto run = [&](const QString& source, QSize out, int stopAt) {
        int asked = 0;
        const auto result = cropResize(source, destination, out.width(), out.height(), false, [&] { return ++asked == stopAt; });
        return std::make_pair(result, asked);
    };
    // A progressive JPEG is gathered scan by scan before its rows come.
    const struct {
        const char* format;
        bool progressive;
    } kinds[] = {{"PNG", false}, {"JPEG", false}, {"JPEG", true}};
    for (const auto [format, progressive] : kinds) {
        const QString small = dir.filePath(QStringLiteral("small"));
        const QString tall = dir.filePath(QStringLiteral("tall"));
        for (const auto& [path, height] : {std::pair(small, 256), std::pair(tall, 2048)}) {
            QImageWriter writer(path, format);
            writer.setProgressiveScanWrite(progressive);
            ASSERT_TRUE(writer.write(noise({256, height}, QImage::Format_RGB32, 7)));
        }
        const auto [smallDone, smallAsked] = run(small, {128, 128}, 0);
        const auto [tallDone, asked] = run(tall, {128, 1024}, 0);
        ASSERT_FALSE(smallDone);
        ASSERT_FALSE(tallDone);
        QFile::remove(destination);
        // Asked along the way, not once per step: eight times the rows, many times the questions.
        EXPECT_GE(asked, 4 * smallAsked) << format << progressive;

        for (int stopAt = 1; stopAt <= asked; ++stopAt) {
            const auto [failure, askedThen] = run(tall, {128, 1024}, stopAt);
            ASSERT_TRUE(failure) << format << progressive << " " << stopAt;
            EXPECT_EQ(failure->code, 5);
            EXPECT_EQ(failure->message, "Stopped before out.png was written.");
            EXPECT_EQ(askedThen, stopAt) << "went on after the stop";
            EXPECT_EQ(QDir(dir.path()).entryList({"*out*"}, QDir::Files | QDir::Hidden), QStringList()) << format << progressive << " " << stopAt;
        }
    }
}

// A few bytes that claim gigabytes: a text chunk said to hold 2 GB of which
// three bytes follow, a progressive JPEG of 280 bytes whose frame says
// 16000 x 16000, and a BMP whose header says 16000 x 16000. Each fails before
// anything of that size is held, naming the file picked and saying what is
// wrong, without decoding a row and without writing. Qt's limit for the whole
// program is left as it was (the resizer set its own there).
TEST(CropResize, APictureThatClaimsMoreThanItHoldsFailsAtOnceSayingWhy) {
    QTemporaryDir dir;
    const int qtLimit = QImageReader::allocationLimit();
    QByteArray bmp;
    QDataStream header(&bmp, QIODevice::WriteOnly);
    header.setByteOrder(QDataStream::LittleEndian);
    header.writeRawData("BM", 2);
    header << quint32(70) << quint32(0) << quint32(54)                                  // file, reserved, pixels at
           << quint32(40) << qint32(16000) << qint32(16000) << quint16(1) << quint16(24)   // 24-bit
           << quint32(0) << quint32(0) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    bmp += QByteArray(16, '\x7f');
    const QString destination = dir.filePath(QStringLiteral("out.png"));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
        bool banded = true;   // Qt's readers, for other kinds, hear the stop from their headers on
    } cases[] = {
        {"text.png", test::pngClaiming("tEXt", 0x7fffffff, "abc"), "Could not open text.png: the file is cut short."},
        {"ztext.png", test::pngClaiming("zTXt", 0x7fffffff, "abc"), "Could not open ztext.png: the file is cut short."},
        {"itext.png", test::pngClaiming("iTXt", 0x7fffffff, "abc"), "Could not open itext.png: the file is cut short."},
        {"frame.jpg", test::progressiveJpegClaiming(16000),
         "Could not open frame.jpg: reading it would take 1465 MB, more than the 1024 MB a picture may use."},
        {"huge.bmp", bmp, "Could not open huge.bmp: reading it would take 1954 MB, more than the 1024 MB a picture may use.",
         false},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        EXPECT_LT(c.bytes.size(), 300) << c.name;
        // Imported, as the user picks a file: the copy's UUID is not part of its name.
        const QString source = dir.filePath(AttachmentCopy::importedName(resizer::importPrefix, QString::fromLatin1(c.name)));
        test::writeBytes(source, c.bytes);
        int asked = 0;
        const auto failure = cropResize(source, destination, 1024, 1024, true, [&] { return ++asked < 0; });
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->code, 1) << c.name;
        EXPECT_EQ(failure->message.toStdString(), c.message);
        if (c.banded) {
            EXPECT_EQ(asked, 0) << c.name << ": decoded before it failed";
        }
        EXPECT_EQ(QDir(dir.path()).entryList({"*out*"}, QDir::Files | QDir::Hidden), QStringList()) << c.name;
    }
    EXPECT_EQ(QImageReader::allocationLimit(), qtLimit);
}

// The chunks the resizer throws away are read through, not held: a real
// 4 MB one before the pixels reads like any other, and a stop is heard while
// it is read through, not only once the rows come.
TEST(CropResize, AChunkItDoesNotUseIsReadThroughAndAStopIsHeardMeanwhile) {
    QTemporaryDir dir;
    const QImage picture = noise({64, 48}, QImage::Format_RGB32, 3);
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    // After the signature and IHDR of Qt's file, a private chunk of 4 MB.
    const qsizetype afterHeader = 8 + 25;
    const QByteArray large =
        plain.left(afterHeader) + test::pngChunk("prVt", QByteArray(4 << 20, 'x')) + plain.mid(afterHeader);
    const auto run = [&](const QByteArray& bytes, int stopAt) {
        const QString source = dir.filePath(QStringLiteral("source.png"));
        test::writeBytes(source, bytes);
        int asked = 0;
        const auto failure = cropResize(source, dir.filePath(QStringLiteral("out.png")), 64, 48, false,
                                        [&] { return ++asked == stopAt; });
        return std::make_pair(failure, asked);
    };
    const auto [plainDone, plainAsked] = run(plain, 0);
    const auto [largeDone, largeAsked] = run(large, 0);
    ASSERT_FALSE(plainDone);
    ASSERT_FALSE(largeDone);
    EXPECT_GE(largeAsked, plainAsked + 8) << "not asked while the chunk was read through";
    const QImage written(dir.filePath(QStringLiteral("out.png")));
    EXPECT_EQ(largestDifference(premultiplied(written), premultiplied(picture)), 0);

    QFile::remove(dir.filePath(QStringLiteral("out.png")));
    const auto [stopped, askedThen] = run(large, 1);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->code, 5);
    EXPECT_EQ(askedThen, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.png"))));
}

TEST(CropResize, ABrokenPngIsUnreadableAndWritesNothing) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("broken.png"));
    ASSERT_TRUE(noise({64, 64}, QImage::Format_ARGB32, 9).save(source, "PNG"));
    QFile file(source);
    ASSERT_TRUE(file.resize(file.size() / 2));   // cut off in its pixels
    const auto failure = cropResize(source, dir.filePath(QStringLiteral("out.png")), 32, 32, false);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, 1);
    EXPECT_EQ(failure->message, "Could not open broken.png: the file is cut short.");
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.png"))));
}

}  // namespace nubo
