/*
 * Has the GIF writer make real files and reads them back with giflib, so the checks apply to the
 * stored bytes and not to the drawing code. The first test goes through one good file: size,
 * endless looping, and the timing, transparency and colours of its frames. The second makes
 * writing fail in three ways and expects the system's reason and an empty folder.
 */
#include "marketplace/MarketplaceGIF.h"

#include "core/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include <gif_lib.h>
#include <gtest/gtest.h>

using namespace nubo;

TEST(MarketplaceGIF, WritesFourLoopingFramesWithTransparentCorners) {
    QTemporaryDir temp;
    const QString path = QDir(temp.path()).filePath("marketplace-laugh.gif");
    const Result<bool> made = createMarketplaceGIF(QString::fromUtf8("\U0001F602"), path);
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList{"marketplace-laugh.gif"}) << "no temporary left";

    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->ImageCount, 4);
    EXPECT_EQ(gif->SWidth, 256);
    EXPECT_EQ(gif->SHeight, 256);
    bool loops = false;
    const SavedImage& first = gif->SavedImages[0];
    // The loop count takes two blocks, the "NETSCAPE2.0" identifier and the data after it, so the
    // search stops one short of the end. In the data, 1 is followed by the count in two bytes, low
    // byte first, and a count of 0 means repeat forever.
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = first.ExtensionBlocks[i];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            QByteArray(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
            const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
            loops = data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
        }
    }
    EXPECT_TRUE(loops);
    QSet<int> colourCounts;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        EXPECT_EQ(image.ImageDesc.Width, 256);
        EXPECT_EQ(image.ImageDesc.Height, 256);
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        // GIF delays are in hundredths of a second: 0.24 s a frame, 0.96 s for the four.
        EXPECT_EQ(control.DelayTime, 24);
        EXPECT_EQ(control.DisposalMode, DISPOSE_BACKGROUND);
        ASSERT_NE(control.TransparentColor, NO_TRANSPARENT_COLOR);
        EXPECT_EQ(image.RasterBits[0], control.TransparentColor) << "the corner outside the tile";
        // Pixels are stored row by row, so this is row 128, column 10: inside the left edge at
        // half height.
        EXPECT_NE(image.RasterBits[128 * 256 + 10], control.TransparentColor) << "the tile itself";
        QSet<int> used;
        // Collects the distinct palette indexes of a frame. A glyph drawn in one colour on a plain
        // tile would give few of them.
        for (int p = 0; p < 256 * 256; ++p) used.insert(image.RasterBits[p]);
        colourCounts.insert(used.size());
        EXPECT_GT(used.size(), 8) << "the emoji is drawn in colour";
    }
    DGifCloseFile(gif, &error);

    EXPECT_EQ(createMarketplaceGIF("x", QDir(temp.path()).filePath("missing/a.gif")).failure().code, 1);
}

// The starter pack said "6 GIF files could not be created." on a full disk,
// with no reason: the writer gives the system's, and leaves nothing behind.
TEST(MarketplaceGIF, AFileTheDiskCannotTakeGivesTheSystemsReason) {
    QTemporaryDir temp;
    struct Case {
        const char* name;
        QString path;
        rlim_t room;
        QString reason;
    };
    const Case cases[] = {
        {"no folder", QDir(temp.path()).filePath("missing/a.gif"), RLIM_INFINITY, qt_error_string(ENOENT)},
        {"full from the start", QDir(temp.path()).filePath("none.gif"), 0, qt_error_string(EFBIG)},
        {"full after its first frame", QDir(temp.path()).filePath("some.gif"), 6000, qt_error_string(EFBIG)},
    };
    for (const Case& c : cases) {
        // Starts as a success, so a failure can come only from the call. It is declared outside
        // the block because the limit must end before the checks.
        Result<bool> made = true;
        {
            nubo::test::FileSizeLimit full(c.room);
            made = createMarketplaceGIF(QString::fromUtf8("\U0001F602"), c.path);
        }
        ASSERT_FALSE(made.ok()) << c.name;
        EXPECT_EQ(made.error(), c.reason) << c.name;
    }
    // Hidden files are listed too, so a temporary with a leading dot would be noticed.
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
