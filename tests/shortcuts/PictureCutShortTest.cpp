/*
 * Checks pictureCutShort, which takes a MIME type and bytes and answers true for a picture that
 * stops early, false for one that is whole or is no picture of that type, and nullopt where the
 * type's end cannot be told. The samples are built first, some by Qt's encoders and some byte by
 * byte, then cut or damaged in a table of cases that a single loop runs. Damage and shortness are
 * kept apart: broken content of full length must still count as whole.
 */
#include "shortcuts/editor/PictureCutShort.h"

#include "support/TestImages.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace nubo {

namespace {

// Encodes a plain 40 by 30 picture in memory, in the format Qt knows by this name. The buffer
// writes straight into `bytes`, which is declared first so that it outlives the buffer.
QByteArray encoded(const char* format) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

// A clipboard transfer that gives up hands over the start of the picture: it
// is told from whole bytes, however damaged, by the picture's own structure.
TEST(PictureCutShort, TellsTheStartOfAPictureFromAWholeOne) {
    const QByteArray png = test::pngOf(QSize(40, 30));
    const QByteArray jpeg = encoded("JPG");
    const QByteArray bmp = encoded("BMP");
    // The smallest GIF: one pixel, an extension before it, its trailer last.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                         "!\xf9\x04\x01\x00\x00\x00\x00"
                         ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                         43);
    // The RIFF size 0x1a says 26 bytes follow the first 8, so 16 + 18 = 34 bytes are whole and 33
    // are cut short. The length 16 is given because the literal holds zero bytes.
    const QByteArray webp = QByteArray("RIFF\x1a\x00\x00\x00WEBPVP8L", 16) + QByteArray(18, '\0');
    QByteArray damagedPng = png;   // its pixels' chunk's data broken, its length whole
    // A chunk's length stands before its type, so overwriting the four bytes after "IDAT" leaves
    // the walk from chunk to chunk intact.
    damagedPng.replace(png.indexOf("IDAT") + 4, 4, "\xff\xff\xff\xff");
    QByteArray stuffed = jpeg;   // scan data holding a stuffed FF 00 and a restart marker
    // With three colour components the scan header takes 14 bytes, marker included, so the insert
    // lands at the start of the scan data. Neither FF 00 nor FF D0 ends a scan.
    stuffed.insert(stuffed.indexOf("\xff\xda") + 14, QByteArray("\xff\x00\xff\xd0", 4));
    struct Case {
        const char* what;
        const char* type;
        QByteArray bytes;
        // Empty bytes expect true even for image/tiff, whose non-empty bytes expect nullopt.
        std::optional<bool> cutShort;
    } const cases[] = {
        {"a whole PNG", "image/png", png, false},
        {"a PNG without its end chunk", "image/png", png.chopped(12), true},
        {"a PNG cut inside a chunk", "image/png", png.left(png.size() / 2), true},
        {"a PNG cut inside its signature", "image/png", png.left(5), true},
        {"a damaged PNG chunk, whole", "image/png", damagedPng, false},
        {"no PNG signature", "image/png", QByteArray("<html><body>x</body></html>"), false},
        {"a whole JPEG", "image/jpeg", jpeg, false},
        {"a whole JPEG with stuffing and a restart in its scan", "image/jpeg", stuffed, false},
        {"a JPEG cut in its scan", "image/jpeg", jpeg.chopped(10), true},
        {"a JPEG cut in its headers", "image/jpeg", jpeg.left(30), true},
        {"a JPEG without its end marker", "image/jpeg", jpeg.chopped(2), true},
        {"a JPEG's first byte", "image/jpeg", jpeg.left(1), true},
        {"no JPEG signature", "image/jpeg", QByteArray("GIF89a"), false},
        {"a JPEG with no marker where one belongs", "image/jpeg", QByteArray("\xff\xd8\x12\x34\xff\xd9", 6), false},
        {"a whole GIF", "image/gif", gif, false},
        {"a GIF without its trailer", "image/gif", gif.chopped(1), true},
        {"a GIF cut in its image", "image/gif", gif.left(36), true},
        {"a GIF cut in its extension", "image/gif", gif.left(22), true},
        {"a GIF cut in its header", "image/gif", gif.left(8), true},
        {"a whole BMP", "image/bmp", bmp, false},
        {"a BMP cut short", "image/bmp", bmp.chopped(1), true},
        {"a whole WebP", "image/webp", webp, false},
        {"a WebP cut short", "image/webp", webp.chopped(1), true},
        {"a WebP cut in its header", "image/webp", webp.left(10), true},
        {"no WebP in a RIFF", "image/webp", QByteArray("RIFF\x04\x00\x00\x00WAVE", 12), false},
        {"no bytes", "image/png", QByteArray(), true},
        {"no bytes of a kind whose end is not told", "image/tiff", QByteArray(), true},
        {"a kind whose end is not told", "image/tiff", QByteArray("II*\0", 4), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pictureCutShort(c.type, c.bytes), c.cutShort) << c.what;
}

}  // namespace nubo
