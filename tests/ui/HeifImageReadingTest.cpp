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
