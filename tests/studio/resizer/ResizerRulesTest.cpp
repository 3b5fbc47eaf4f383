/*
 * Pins down the pure rules behind an image resizer: the centred crop, the height that follows from
 * a ratio, the locked side, the size limits, and the codes and names given to results and imported
 * files. Nearly all tests walk a table of inputs and expected values, so a new edge case is one
 * more row, and the streamed text tells which row failed. The sizes travel as text, as typed, so
 * several rows cover what happens when that text is no usable number. No test shares state with
 * another.
 */
#include "studio/resizer/ResizerRules.h"

#include <gtest/gtest.h>

namespace nubo::resizer {

// The side that is too long is cut and the rest centred, both rounded down: 1080 x 1920 at 16:9
// keeps 1080 * 9 / 16 = 607 rows, starting at (1920 - 607) / 2 = 656. With `free` set the target
// ratio is ignored and the whole image stays.
TEST(ResizerRules, CropsAroundTheCentreToTheTargetRatio) {
    struct Case { QSize image; int w, h; bool free; QRect crop; };
    const Case cases[] = {
        {{4000, 3000}, 1024, 1024, false, {500, 0, 3000, 3000}},
        {{1080, 1920}, 1920, 1080, false, {0, 656, 1080, 607}},
        {{1001, 1000}, 1024, 1024, false, {0, 0, 1001, 1000}},   // within 0.001 of the ratio
        {{1002, 1000}, 1024, 1024, false, {1, 0, 1000, 1000}},
        {{1003, 1000}, 1024, 1024, false, {1, 0, 1000, 1000}},   // the odd pixel goes at the right
        {{1000, 1003}, 1024, 1024, false, {0, 1, 1000, 1000}},
        {{4000, 3000}, 800, 200, true, {0, 0, 4000, 3000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cropRectangle(c.image, c.w, c.h, c.free), c.crop) << c.image.width() << "x" << c.image.height();
}

// A width that is no whole number stays as typed while the height is worked out from 1024 instead:
// 1024 * 5 / 4 = 1280 at 4:5. Results drop their fraction, so 1000 at 16:9 gives 562, not 563.
TEST(ResizerRules, UpdatesTheHeightFromTheRatioAndTheWidth) {
    struct Case { const char* ratio; const char* width; std::optional<QSize> image; const char* w; const char* h; };
    const Case cases[] = {
        {"1:1", "800", {}, "800", "800"},
        {"1:1", " 800", {}, " 800", "1024"},
        {"4:5", "abc", {}, "abc", "1280"},
        {"4:5", "-100", {}, "-100", "-125"},
        {"4:5", "1080", {}, "1080", "1350"},
        {"16:9", "1000", {}, "1000", "562"},
        {"16:9", "x", {}, "x", "576"},
        {"9:16", "1080", {}, "1080", "1920"},
        {"9:16", "", {}, "", "1820"},
        {"Free", "5", {}, "5", "7"},
        {"Original", "5", {}, "5", "7"},                        // no image: unchanged
        {"Original", "5", QSize(640, 480), "640", "480"},
        {"4:5", "9223372036854775807", {}, "9223372036854775807", "7"},   // beyond 64 bits: unchanged
    };
    for (const Case& c : cases) {
        // The old height "7" fits none of the ratios here, so finding it again proves the height
        // was left alone.
        const Dimensions d = updatedDimensions(c.ratio, {c.width, "7"}, c.image);
        EXPECT_EQ(d.width, c.w) << c.ratio << " " << c.width;
        EXPECT_EQ(d.height, c.h) << c.ratio << " " << c.width;
    }
}

TEST(ResizerRules, LockFollowSetsTheOtherSideOnlyForAPositiveNumberAtAFixedRatio) {
    // `width` tells which side `text` is: 1080 as a width at 4:5 gives the height 1350, and 1350
    // as a height gives back 1080. Unlike the final size, the text may hold a fraction.
    struct Case { const char* ratio; bool locked; const char* text; bool width; std::optional<QString> other; };
    const Case cases[] = {
        {"4:5", true, "1080", true, QString("1350")},
        {"4:5", true, "1350", false, QString("1080")},
        {"16:9", true, "1920", true, QString("1080")},
        {"16:9", true, "1000", true, QString("562")},
        {"16:9", true, "562.5", true, QString("316")},
        {"4:5", false, "1080", true, std::nullopt},
        {"Free", true, "1080", true, std::nullopt},
        {"Original", true, "1080", true, std::nullopt},
        {"1:1", true, "0", true, std::nullopt},
        {"1:1", true, "abc", true, std::nullopt},
        {"1:1", true, " 5", true, std::nullopt},
        {"1:1", true, "inf", true, std::nullopt},
        {"4:5", true, "1e300", true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lockFollow(c.ratio, c.locked, c.text, c.width), c.other) << c.ratio << " " << c.text;
}

TEST(ResizerRules, AcceptsOnlyPositiveCappedSizes) {
    EXPECT_EQ(outputSize("1080", "1350"), QSize(1080, 1350));
    // 16384 x 6000 is 98,304,000 pixels, under the cap of 100 million with one side at its limit;
    // 10001 x 10000 below breaks the area cap alone.
    EXPECT_EQ(outputSize("16384", "6000"), QSize(16384, 6000));
    // The first pair is spelled out because the list's element type is deduced from it; bare
    // braces alone would not compile.
    for (const auto& [w, h] : {std::pair{"0", "5"}, {"-5", "5"}, {"12.5", "5"}, {"16385", "5"},
                               {"10001", "10000"}, {"", "5"}, {" 5", "5"}})
        EXPECT_FALSE(outputSize(w, h)) << w << "x" << h;
}

// A large photo at "Original" (11000 x 11000) was told "Enter valid output
// dimensions." though its sizes are whole and positive: the line names the cap.
TEST(ResizerRules, SaysWhyASizeIsRefused) {
    const QString invalid = "Enter valid output dimensions.";
    const QString capped = "The output can be at most 16384 pixels a side and 100 megapixels.";
    // An invalid side wins over a capped one, as "-5" with "20000" shows, and a number too long
    // for 64 bits still counts as too large, not as invalid.
    const struct {
        const char* width;
        const char* height;
        QString refusal;
    } cases[] = {
        {"1080", "1350", ""},
        {"10000", "10000", ""},
        {"11000", "11000", capped},
        {"16385", "5", capped},
        {"5", "99999999999999999", capped},
        {"0", "5", invalid},
        {"-5", "20000", invalid},
        {"12.5", "5", invalid},
        {"", "5", invalid},
        {"5", "99999999999999999999", capped},   // past 64 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outputSizeRefusal(c.width, c.height), c.refusal) << c.width << "x" << c.height;
        // Ties the two functions together: a size is given exactly when the refusal is empty.
        EXPECT_EQ(outputSize(c.width, c.height).has_value(), c.refusal.isEmpty()) << c.width << "x" << c.height;
    }
}

TEST(ResizerRules, MakesFreeOutputCodesAndNumberedNames) {
    const QSet<QString> none;
    EXPECT_EQ(outputCode("resized", 1, none), "/resized");
    EXPECT_EQ(outputCode("resized", 2, none), "/resized-2");
    EXPECT_EQ(outputCode("resized", 1, {"/resized"}), "/resized-r2");
    EXPECT_EQ(outputCode("resized", 1, {"/resized", "/resized-r2"}), "/resized-r3");
    // The retry suffix replaces the number instead of following it, so a taken "/x-2" leads to
    // "/x-r2", not "/x-2-r2".
    EXPECT_EQ(outputCode("x", 2, {"/x-2"}), "/x-r2");
    EXPECT_EQ(outputCode("  /My Photos!! ", 1, none), "/my-photos-");
    EXPECT_EQ(outputCode("/\\ //", 1, none), "/resized");
    // The stem is cut to 16 characters before the number is added, so the number survives a long
    // name.
    EXPECT_EQ(outputCode("abcdefghijklmnopqrstuvwxyz", 3, none), "/abcdefghijklmnop-3");

    EXPECT_EQ(outputName("Resized image", "Cat", 1), "Resized image");
    EXPECT_EQ(outputName("Resized image", "Cat", 2), "Resized image 2");
    // A blank name falls back to the source's name, and there the number 2 is not appended.
    EXPECT_EQ(outputName("   ", "Cat", 2), "Cat · resized");
}

TEST(ResizerRules, NamesImportedFilesAndKnowsImageTypes) {
    // The key ends before the "2" of the file name. A run of other characters becomes one dash,
    // and a name with nothing before its extension becomes "image".
    EXPECT_EQ(importKey("Holiday Photo (2).JPG"), "/local-holiday-photo-");
    EXPECT_EQ(importKey("!!!.png"), "/local--");
    EXPECT_EQ(importKey(".png"), "/local-image");
    EXPECT_TRUE(isImageFile("/a/b.HEIC"));
    EXPECT_TRUE(isImageFile("/a/b.gif"));
    EXPECT_FALSE(isImageFile("/a/b.mp4"));
    EXPECT_FALSE(isImageFile("/a/png"));
}

}  // namespace nubo::resizer
