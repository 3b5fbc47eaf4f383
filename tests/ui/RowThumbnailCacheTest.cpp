/*
 * Checks a thumbnail cache that answers at once and reads later. The first request for a path
 * returns a null image and leaves the path pending; thumbnailReady then reports the end of each
 * read, refused or not, and a later request returns what was kept. The test therefore asks for all
 * its files first, waits for as many signals as requests, and only then looks at the images.
 */
#include "ui/RowThumbnailCache.h"

#include "support/HostilePictures.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace nubo;

namespace {

bool nearRed(QRgb pixel) { return qRed(pixel) > 215 && qGreen(pixel) < 40 && qBlue(pixel) < 40; }

}  // namespace

// Each thumbnail is read once, at the box it covers, with nothing but its
// pixels; a picture the reader refuses stays null (its placeholder shows) and
// is not read again; a strip picture is not kept at its whole length.
TEST(RowThumbnailCache, KeepsSmallPixelsOnlyAndRemembersRefusedPicturesAsNull) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QSize box(88, 88);
    const struct {
        const char* name;
        QByteArray bytes;
        // A null QImage has size 0 x 0, whereas a default QSize is -1 x -1, so refused pictures
        // spell out the zeros. For the others, covering 88 x 88 from 320 x 240 scales by 88/240:
        // 320 becomes 117.3, kept as 117.
        QSize expected;   // 0 x 0: no thumbnail
    } cases[] = {
        {"photo.png", test::pngOf({320, 240}), {117, 88}},
        {"texts.png", test::pngWithChunks(test::pngOf({320, 240}), test::compressedTexts(4, 64 * 1024)), {117, 88}},
        {"claims 2 GB of text.png", test::pngClaiming("tEXt", 0x7fffffff, "abc"), {0, 0}},
        {"claims 16000 x 16000.jpg", test::progressiveJpegClaiming(16000), {0, 0}},
        {"not a picture.png", "not a picture", {0, 0}},
    };
    RowThumbnailCache cache(box);
    // Connected before the first request, so that no signal is missed in the count.
    QSignalSpy ready(&cache, &RowThumbnailCache::thumbnailReady);
    QStringList paths;
    for (const auto& c : cases) {
        paths << folder.filePath(c.name);
        test::writeFile(paths.last(), c.bytes);
        EXPECT_TRUE(cache.thumbnail(paths.last()).isNull());
        EXPECT_TRUE(cache.isPending(paths.last()));
    }
    const QString strip = folder.filePath("strip.png");
    // Unscaled, this strip has 160,000 pixels, above the 16 * 88 * 88 = 123,904 allowed below.
    test::writeFile(strip, test::pngOf({20000, 8}));
    const QString missing = folder.filePath("gone.png");
    for (const QString& path : {strip, missing}) cache.thumbnail(path);

    // The strip and the missing file signal too: 5 + 2 = 7.
    const qsizetype asked = paths.size() + 2;
    ASSERT_TRUE(test::waitFor([&] { return ready.size() == asked; }));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_FALSE(cache.isPending(paths[i])) << c.name;
        const QImage image = cache.thumbnail(paths[i]);
        EXPECT_EQ(image.size(), c.expected) << c.name;
        if (image.isNull()) continue;
        EXPECT_TRUE(nearRed(image.pixel(image.width() / 2, image.height() / 2))) << c.name;
        EXPECT_TRUE(image.textKeys().isEmpty()) << c.name;
    }
    EXPECT_TRUE(cache.thumbnail(missing).isNull());
    const QImage thin = cache.thumbnail(strip);
    ASSERT_FALSE(thin.isNull());
    EXPECT_LE(qint64(thin.width()) * thin.height(), 16 * box.width() * box.height()) << thin.width();

    // Asked again, nothing is read again.
    for (const QString& path : paths + QStringList{strip, missing}) EXPECT_FALSE(cache.isPending(path));
    // Delivers signals already queued, so one from a second read would show in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.size(), asked);
}
