#include "ui/support/HeicFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nubo {
namespace {

using test::closeTo;
using test::heicBytes;

TEST(HeifImageReading, EveryImageReaderReadsAPhotoWhateverItsName) {
    QTemporaryDir dir;
    const QByteArray heic = heicBytes(64, 48);
    ASSERT_FALSE(heic.isEmpty()) << "no HEVC encoder";
    // By its own suffix, by none, under a wrong one, and from memory.
    for (const QString name : {"photo.heic", "PHOTO.HEIF", "photo", "photo.jpg"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(heic);
        file.close();
        QImageReader reader(file.fileName());
        EXPECT_EQ(reader.size(), QSize(64, 48)) << name.toStdString();
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << name.toStdString() << ": " << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(64, 48));
        EXPECT_TRUE(closeTo(image.pixelColor(8, 24), Qt::red)) << name.toStdString();
        EXPECT_TRUE(closeTo(image.pixelColor(56, 24), Qt::blue)) << name.toStdString();
    }
    QByteArray bytes = heic;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(QImageReader(&buffer).read().size(), QSize(64, 48));
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("heic"));
    EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/heif"));
}

// A small file may declare a canvas that takes all memory once decoded: the
// size it declares meets Qt's allocation limit before anything is decoded,
// for the whole picture and for a thumbnail of it. A thumbnail of a picture
// within the limit is read at its own size.
TEST(HeifImageReading, TheDeclaredSizeIsCheckedBeforeDecodingAndThumbnailsComeScaled) {
    const QByteArray photo = heicBytes(640, 480);
    ASSERT_FALSE(photo.isEmpty());
    QByteArray huge = photo;
    const auto bigEndian = [](QByteArray& bytes, qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (24 - 8 * i));
    };
    // Every image spatial extent box ("ispe": version, width, height) says 20000 x 20000.
    for (qsizetype at = huge.indexOf("ispe"); at >= 0; at = huge.indexOf("ispe", at + 4)) {
        bigEndian(huge, at + 8, 20000);
        bigEndian(huge, at + 12, 20000);
    }
    struct Case { const QByteArray* bytes; QSize scaled; QSize expected; };
    const Case cases[] = {
        {&huge, {}, {}},
        {&huge, {64, 64}, {}},
        {&photo, {64, 48}, {64, 48}},
        {&photo, {}, {640, 480}},
    };
    for (const Case& c : cases) {
        QByteArray bytes = *c.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QImageReader reader(&buffer);
        if (c.scaled.isValid()) reader.setScaledSize(c.scaled);
        const QImage image = reader.read();
        const std::string name = (c.bytes == &huge ? "huge " : "photo ") + std::to_string(c.scaled.width());
        if (!c.expected.isValid()) {
            EXPECT_TRUE(image.isNull()) << name;
            EXPECT_FALSE(reader.errorString().isEmpty()) << name;
            continue;
        }
        ASSERT_EQ(image.size(), c.expected) << name;
        EXPECT_TRUE(closeTo(image.pixelColor(image.width() / 8, image.height() / 2), Qt::red));
        EXPECT_TRUE(closeTo(image.pixelColor(image.width() * 7 / 8, image.height() / 2), Qt::blue));
    }
}

TEST(HeifImageReading, ABrokenPhotoFailsWithoutHarm) {
    QTemporaryDir dir;
    const QByteArray heic = heicBytes(64, 48);
    ASSERT_FALSE(heic.isEmpty());
    // A cut file, a header with nothing behind it, and something else named .heic.
    for (const QByteArray& bytes : {heic.left(heic.size() / 2), heic.left(32), QByteArray("not a photo at all")}) {
        QFile file(dir.filePath("broken.heic"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        QImageReader reader(file.fileName());
        EXPECT_TRUE(reader.read().isNull()) << bytes.size();
        EXPECT_FALSE(reader.errorString().isEmpty());
    }
}

}  // namespace
}  // namespace nubo
