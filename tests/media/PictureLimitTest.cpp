/*
 * Builds small pictures, and pictures whose headers claim far more than they carry, and asks
 * pictureReadRefusal about each one twice: for a read of the headers and for a read of the whole
 * picture. An empty answer lets the read go on. The two depths need their own expected texts,
 * since what stands after the pixels, or what decoding them would hold, matters to a whole read
 * alone.
 */
#include "media/PictureLimit.h"

#include "support/HostilePictures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace nubo {
namespace {

QByteArray encoded(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// What Qt's readers would be told to hold, judged from the headers alone: the
// pixels' own size is theirs to refuse, every other buffer is refused here.
TEST(PictureLimit, RefusesWhatAReaderWouldHoldBeyondItsLimitFromTheHeadersAlone) {
    constexpr qint64 limit = qint64(256) << 20;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QByteArray png = encoded(picture, "PNG");
    // IEND takes 12 bytes: length, type and checksum of 4 each, and no data. The cuts at 33 below
    // fall after the 8-byte signature and the 25-byte IHDR chunk.
    const QByteArray beforeEnd = png.left(png.size() - 12);   // without IEND
    QByteArray texts;
    // The length 13 is spelled out because the data holds zero bytes: 7 of the keyword, 2 zeros, 4
    // of the compressed stream. Forty texts at up to 8 MB come to 320 MB, past the limit of 256.
    for (int i = 0; i < 40; ++i) texts += test::pngChunk("zTXt", QByteArray("Comment\0\0x\x9c\x03\0", 13));
    const QString cutShort = QStringLiteral("the file is cut short");
    const struct {
        const char* what;
        QByteArray bytes;
        QString headers;   // what a size read is refused with
        QString whole;     // and a read of the picture
    } cases[] = {
        {"a plain PNG", png, {}, {}},
        {"a text said to be 2 GB before the pixels", test::pngClaiming("tEXt", 0x7fffffff, "abc"), cutShort, cutShort},
        {"a text said to be 2 GB after them", beforeEnd + test::pngClaiming("tEXt", 0x7fffffff, "abc").mid(33), {},
         cutShort},
        {"pixels cut short, which only end the read", png.left(png.size() / 2), {}, {}},
        {"forty compressed texts, each inflated up to 8 MB", png.left(33) + texts + png.mid(33), "reading it would take",
         "reading it would take"},
        {"a plain progressive JPEG", encoded(picture, "JPEG", true), {}, {}},
        {"a progressive JPEG said to be 16000 x 16000", test::progressiveJpegClaiming(16000), {},
         "reading it would take 489 MB, more than the 256 MB a picture may use"},
    };
    for (const auto& c : cases) {
        for (const ReadDepth depth : {ReadDepth::headers, ReadDepth::whole}) {
            QByteArray bytes = c.bytes;
            QBuffer device(&bytes);
            ASSERT_TRUE(device.open(QIODevice::ReadOnly));
            const QString refusal = pictureReadRefusal(device, depth, limit);
            const QString& expected = depth == ReadDepth::headers ? c.headers : c.whole;
            // Every string starts with the empty one, so a case that expects no refusal is checked
            // for emptiness itself.
            EXPECT_TRUE(expected.isEmpty() ? refusal.isEmpty() : refusal.startsWith(expected))
                << c.what << (depth == ReadDepth::headers ? " (headers): " : ": ") << refusal.toStdString();
            EXPECT_EQ(device.pos(), 0) << c.what;
        }
    }
}

}  // namespace
}  // namespace nubo
