#include "media/PictureReader.h"

#include "core/RegularFile.h"
#include "core/WorkerPool.h"

#include "core/support/KilledChild.h"
#include "platform/support/WatchedFifo.h"
#include "support/BoundSocket.h"
#include "support/HostilePictures.h"
#include "support/QtLog.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "support/TestTime.h"

#include <QBuffer>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>


namespace nubo {
namespace {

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

bool near(QRgb pixel, QRgb expected) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 40; };
    return close(qRed(pixel), qRed(expected)) && close(qGreen(pixel), qGreen(expected)) &&
           close(qBlue(pixel), qBlue(expected));
}

TEST(PictureReader, ReadsOrdinaryPicturesAtTheSizeShownWithNothingButThePixels) {
    // Forty compressed texts of 7.9 MB each once inflated: Qt keeps them all with the image.
    const QByteArray texts = test::compressedTexts(40, 7900 * 1024);
    const QByteArray fewTexts = test::compressedTexts(16, 1);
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
        {"a PNG with forty large compressed texts", test::pngWithChunks(small, texts), {160, 160}, {160, 120}},
        {"sixteen small compressed texts", test::pngWithChunks(small, fewTexts), {320, 240}, {320, 240}},
        {"a private chunk of 4 MB, read through", test::pngWithChunks(small, test::pngChunk("prVt", QByteArray(4 << 20, 'p'))),
         {64, 64}, {64, 48}},
        {"a PNG cut inside its end chunk's checksum", small.left(small.size() - 2), {}, {320, 240}},
        {"a baseline JPEG reduced as it is decoded", written(halves({1600, 1200}), "JPEG"), {200, 200}, {200, 150}},
        {"a progressive JPEG", written(halves({640, 480}), "JPEG", true), {320, 320}, {320, 240}},
        {"a camera's 6000 x 4000 progressive JPEG in full colour", test::libjpegPicture(6000, 4000, JCS_RGB, true), {300, 300},
         {300, 200}},
        {"a CMYK JPEG", test::libjpegPicture(320, 240, JCS_CMYK, false), {}, {320, 240}},
        {"a progressive CMYK JPEG", test::libjpegPicture(320, 240, JCS_CMYK, true), {160, 160}, {160, 120}},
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
        // Opaque pictures come without an alpha channel, so they are drawn and saved as such.
        EXPECT_EQ(image.format(), QImage::Format_RGB32) << c.what;
    }
    // Covering its box, a strip is held to a few boxes' worth rather than its whole length.
    const Picture strip = readPicture(written(halves({20000, 8}), "PNG"), PictureAsk{{68, 58}, Qt::KeepAspectRatioByExpanding});
    EXPECT_LE(qint64(strip.image.width()) * strip.image.height(), 16 * 68 * 58) << strip.image.width();
    EXPECT_GE(strip.image.width(), 68);
    PictureAsk filling{{640, 640}};
    filling.enlarged = true;
    EXPECT_EQ(readPicture(small, filling).image.size(), QSize(640, 480));
    QImage seeThrough = halves({64, 48}).convertToFormat(QImage::Format_ARGB32);
    seeThrough.setPixel(0, 0, qRgba(255, 0, 0, 128));
    const Picture translucent = readPicture(written(seeThrough, "PNG"), PictureAsk{{32, 32}});
    EXPECT_EQ(translucent.image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(translucent.image.pixel(0, 0)), 128 / 4 + 255 * 3 / 4);
}

TEST(PictureReader, RefusesWhatWouldHoldTooMuchOrTakeTooLongBeforeDecodingAndSaysWhy) {
    const QString cutShort = QStringLiteral("the file is cut short");
    const QByteArray progressive = written(halves({64, 48}), "JPEG", true);
    const struct {
        const char* what;
        QByteArray bytes;
        QString failure;
        bool refused;   // for what it would take, not for its bytes
    } cases[] = {
        {"a text said to be 2 GB", test::pngClaiming("tEXt", 0x7fffffff, "abc"), cutShort, false},
        {"a compressed text said to be 2 GB", test::pngClaiming("zTXt", 0x7fffffff, "abc"), cutShort, false},
        {"an international text said to be 2 GB", test::pngClaiming("iTXt", 0x7fffffff, "abc"), cutShort, false},
        {"a colour profile said to be 2 GB", test::pngClaiming("iCCP", 0x7fffffff, "abc"), cutShort, false},
        {"a progressive JPEG said to be 16000 x 16000", test::progressiveJpegClaiming(16000),
         "reading it would take 489 MB, more than the 256 MB a picture may use", true},
        {"a progressive CMYK JPEG said to be 11000 x 11000",
         test::jpegClaiming(test::libjpegPicture(8, 8, JCS_CMYK, true), 11000), "reading it would take 924 MB", true},
        {"a JPEG of 600 scans", test::jpegWithScansRepeated(progressive, 600), "it is drawn in more than 500 scans", true},
        {"a BMP said to be 12000 x 12000", [] {
             QByteArray bmp = written(halves({8, 8}), "BMP");
             QDataStream out(&bmp, QIODevice::ReadWrite);
             out.setByteOrder(QDataStream::LittleEndian);
             out.device()->seek(18);
             out << qint32(12000) << qint32(12000);
             return bmp;
         }(), "reading it would take 550 MB", true},
        {"no picture at all", QByteArray("just some text"), "it is not a picture", false},
        {"a BMP whose header cannot be read", [] {
             QByteArray bmp = written(halves({8, 8}), "BMP");
             bmp[14] = 7;   // the size of its second header: no such header
             return bmp;
         }(), "its header cannot be read", false},
    };
    for (const auto& c : cases) {
        int asked = 0;
        PictureAsk ask{{200, 200}};
        ask.stopped = [&] { return ++asked < 0; };
        const Picture picture = readPicture(c.bytes, ask);
        EXPECT_FALSE(picture.ok()) << c.what;
        EXPECT_FALSE(picture.stopped) << c.what;
        EXPECT_TRUE(picture.failure.startsWith(c.failure)) << c.what << ": " << picture.failure.toStdString();
        EXPECT_EQ(picture.refused, c.refused) << c.what;
    }
    // The scans are counted, not the file: as many as an ordinary file has read.
    EXPECT_TRUE(readPicture(test::jpegWithScansRepeated(progressive, 20)).ok());
}

TEST(PictureReader, TurnsAPhotoAsItsOrientationSaysUnlessTheStoredPixelsAreAsked) {
    const QByteArray upright = written(halves({200, 100}), "JPEG");
    // 6: the stored picture is to be turned a quarter clockwise, so its left (red) half comes on top.
    const QByteArray turned = test::jpegOriented(upright, 6);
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

// A JPEG cut short, read from memory, walked its markers past the end of the
// bytes and filled the log with the buffer's complaints at every read.
TEST(PictureReader, AJpegCutShortIsReadOrRefusedWithoutAWordInQtsLog) {
    const QByteArray plain = written(halves({320, 240}), "JPEG");
    const QByteArray oriented = test::jpegOriented(plain, 6);
    const struct {
        const char* what;
        QByteArray bytes;
        bool read;
    } cases[] = {
        {"cut inside its first marker", plain.left(12), false},
        {"cut inside its tables", plain.left(60), false},
        {"cut before its Exif block names itself", oriented.left(10), false},
        {"cut inside its scan, read down to where it ends", plain.left(plain.size() * 3 / 4), true},
        // Qt's JPEG handler, given these, said the picture decodes to a
        // format it never set, and the reader read on with it.
        {"cut right after its start marker", plain.left(2), false},
        {"damaged right after its start marker",
         QByteArray::fromHex("ffd8fe39e0306403003d6000005745425049460001bf0100000100010000ff2342"
                             "718191b1d1ffda00086661520041ffffff24105fc3930b5b8d82746bd8bfffd9"),
         false},
    };
    for (const auto& c : cases) {
        const test::QtLog log;
        const Picture picture = readPicture(c.bytes, PictureAsk{{100, 100}});
        EXPECT_EQ(picture.ok(), c.read) << c.what << ": " << picture.failure.toStdString();
        EXPECT_NE(picture.ok(), !picture.failure.isEmpty()) << c.what;
        EXPECT_EQ(test::QtLog::lines(), QStringList()) << c.what;
    }
}

TEST(PictureReader, AHeaderThatPointsPastItsBytesLeavesNoWordInQtsLog) {
    QByteArray pixelsFarAway = written(halves({8, 8}), "BMP");
    {
        QDataStream out(&pixelsFarAway, QIODevice::ReadWrite);
        out.setByteOrder(QDataStream::LittleEndian);
        out.device()->seek(10);   // where the header says the pixels begin
        out << quint32(1'000'000);
    }
    const test::QtLog log;
    // Qt draws what it found, or says why not; either way the buffer is not asked past its end.
    const Picture farAway = readPicture(pixelsFarAway, PictureAsk{{100, 100}});
    EXPECT_NE(farAway.ok(), !farAway.failure.isEmpty());
    EXPECT_EQ(test::QtLog::lines(), QStringList());
}

// A device that gives zeros for ever, read once through.
class EndlessZeros final : public QIODevice {
public:
    EndlessZeros() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override {
        std::memset(data, 0, size_t(size));
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

// A launcher's icon or an attachment may name anything. A pipe nobody writes
// held its reading thread, and so the quit, for good; a device that never
// ends was gathered into memory up to a gigabyte. Each is refused at once,
// through a link too, saying what it is (the read is stopped after a while,
// which the old reads only then heard), and the pipe is never opened; a
// small picture beside them is read.
TEST(PictureReader, APathIsReadOnlyWhenItNamesARegularFile) {
    QTemporaryDir folder;
    const auto at = [&](const QString& name) { return folder.filePath(name); };
    const test::WatchedFifo pipe(at("pipe.png"));
    const test::BoundSocket socket(at("socket.png"));
    {
        QFile sparse(at("sparse.png"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(2) << 30));
    }
    test::writeFile(at("small.png"), written(halves({40, 20}), "PNG"));

    const struct {
        QString path;
        QString reason;   // empty: read
    } cases[] = {
        {at("pipe.png"), "it is a pipe, not a file"},
        {"/dev/zero", "it is a device, not a file"},
        {"/dev/urandom", "it is a device, not a file"},
        {at("socket.png"), "it is a socket, not a file"},
        {at("sparse.png"), "it is larger than 1024 MB"},
        {at("small.png"), {}},
    };
    int links = 0;
    for (const auto& c : cases) {
        const QString link = at(QStringLiteral("link-%1.png").arg(++links));
        ASSERT_TRUE(QFile::link(c.path, link));
        for (const QString& path : {c.path, link}) {
            SCOPED_TRACE(path.toStdString());
            const QDeadlineTimer soon(test::scaledMs(2000));
            const Picture picture = readPicture(path, PictureAsk{.box = {100, 100}, .stopped = [&] {
                return soon.hasExpired();
            }});
            EXPECT_FALSE(picture.stopped);
            EXPECT_EQ(picture.failure, c.reason);
            EXPECT_EQ(picture.ok(), c.reason.isEmpty());
            EXPECT_EQ(pictureSize(path), c.reason.isEmpty() ? QSize(40, 20) : QSize());
        }
    }
    EXPECT_FALSE(pipe.opened());

    // Nor is a device read once through gathered: it is refused before a byte is read.
    EndlessZeros endless;
    const Picture once = readPicture(endless, PictureAsk{{100, 100}});
    EXPECT_FALSE(once.ok());
    EXPECT_EQ(endless.pos(), 0);
    EXPECT_EQ(once.failure, "it is not a file that holds a picture");
}

// A 16-bit BMP of `size`, its left half red and its right half blue, made
// row by row: Qt decodes it at four bytes a pixel.
QByteArray bmpOfHalves(QSize size) {
    const int row = (size.width() * 2 + 3) / 4 * 4;
    const qint64 pixels = qint64(row) * size.height();
    QByteArray bmp;
    QDataStream out(&bmp, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(54 + pixels) << quint32(0) << quint32(54) << quint32(40) << qint32(size.width())
        << qint32(size.height()) << quint16(1) << quint16(16) << quint32(0) << quint32(pixels) << qint32(2835)
        << qint32(2835) << quint32(0) << quint32(0);
    QByteArray line(row, '\0');
    for (int x = 0; x < size.width(); ++x) {
        const quint16 pixel = x < size.width() / 2 ? 0x7c00 : 0x001f;   // 5-5-5
        line[2 * x] = char(pixel & 0xff);
        line[2 * x + 1] = char(pixel >> 8);
    }
    bmp.reserve(bmp.size() + pixels);
    for (int y = 0; y < size.height(); ++y) bmp += line;
    return bmp;
}

// Qt's decoders refused any picture past 128 MB of their own reckoning, within
// the reader's budget: a large BMP said "unable to read image data" at every size.
TEST(PictureReader, APictureThroughQtIsHeldToTheReadersCountNotQtsOwnLimit) {
    // 135 MB at four bytes a pixel: just past Qt's own default.
    const QByteArray bmp = bmpOfHalves({5800, 5800});
    const struct {
        const char* what;
        PictureAsk ask;
        QSize expected;
    } cases[] = {
        {"a row's thumbnail", PictureAsk{{68, 58}, Qt::KeepAspectRatioByExpanding}, {68, 68}},
        {"a preview", PictureAsk{{1200, 900}}, {900, 900}},
    };
    for (const auto& c : cases) {
        const Picture picture = readPicture(bmp, c.ask);
        ASSERT_TRUE(picture.ok()) << c.what << ": " << picture.failure.toStdString();
        EXPECT_EQ(picture.size, QSize(5800, 5800)) << c.what;
        EXPECT_EQ(picture.image.size(), c.expected) << c.what;
        const QImage& image = picture.image;
        EXPECT_TRUE(near(image.pixel(image.width() / 8, image.height() / 2), qRgb(255, 0, 0))) << c.what;
        EXPECT_TRUE(near(image.pixel(image.width() * 7 / 8, image.height() / 2), qRgb(0, 0, 255))) << c.what;
    }
}

TEST(PictureReader, AStopIsHeardInsideAPictureAndWhileWaitingForMemory) {
    const QByteArray large = test::libjpegPicture(6000, 4000, JCS_RGB, true);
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

// A read held in a system call (a stalled disk's read; a pipe's open held
// one for good) hears no stop: the quit's last wait gives up on it within its
// bound, and the process ends without it. The quit runs in a child of this
// program, whose read is held by its file's gate.
TEST(PictureReader, AQuitEndsWithinItsBoundWhileAReadIsHeldInASystemCall) {
    static const char childMarker[] = "NUBO_TEST_HELD_READ_QUIT";
    constexpr int boundMs = 500;
    if (const auto job = test::childJob(childMarker)) {
        std::atomic<bool> held = false;
        RegularFile::holdReadsOf(job->value(0), [&] {
            held = true;
            for (;;) ::pause();
        });
        QObject receiver;
        readPictureLater(&receiver, job->value(0), PictureAsk{{64, 64}}, [](Picture) {});
        if (!test::waitFor([&] { return held.load(); })) std::_Exit(2);
        std::_Exit(endPoolsWithin(boundMs) ? 0 : 3);
    }
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("held.png"));
    test::writeFile(picture, written(halves({40, 20}), "PNG"));
    QProcess child;
    test::startChild(child, childMarker, {picture}, QStringLiteral("PictureReader.AQuitEnds*"));
    const bool ended = child.waitForFinished(test::scaledMs(10'000));
    if (!ended) child.kill();
    ASSERT_TRUE(ended) << "the quit waited on for the held read";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 3) << "2: the read never started; 0: the held read was said to have ended";
}

TEST(PictureReader, AReadHandedOnArrivesOnTheReceiversThreadUnlessTheReceiverWentFirst) {
    const QByteArray photo = written(halves({640, 480}), "JPEG");
    auto* gone = new QObject;
    bool goneHeard = false;
    readPictureLater(gone, photo, PictureAsk{{64, 64}}, [&](Picture) { goneHeard = true; });
    delete gone;

    QObject receiver;
    std::optional<Picture> arrived;
    QThread* arrivedOn = nullptr;
    readPictureLater(&receiver, photo, PictureAsk{{64, 64}}, [&](Picture picture) {
        arrived = std::move(picture);
        arrivedOn = QThread::currentThread();
    });
    ASSERT_TRUE(test::waitFor([&] { return arrived.has_value(); }));
    EXPECT_EQ(arrived->image.size(), QSize(64, 48));
    EXPECT_EQ(arrivedOn, receiver.thread());

    // A read stopped by its handle's going.
    arrived.reset();
    QObject* read = readPictureLater(&receiver, photo, PictureAsk{{64, 64}}, [&](Picture picture) { arrived = std::move(picture); });
    delete read;
    bool later = false;
    readPictureLater(&receiver, photo, PictureAsk{{64, 64}}, [&](Picture) { later = true; });
    ASSERT_TRUE(test::waitFor([&] { return later; }));
    EXPECT_FALSE(goneHeard);
    EXPECT_FALSE(arrived.has_value());
}

}  // namespace
}  // namespace nubo
