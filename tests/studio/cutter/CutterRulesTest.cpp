/*
 * Checks the cutter's plain rules: time codes, file and shortcut names, media filters, and the
 * arithmetic of the trim range and its sliders. The tests pass literal values to free functions
 * and compare what comes back, so they share no state and the paths in them need not exist. The
 * naming rules chain: a path gives a proposed name, and that name a proposed code.
 */
#include "studio/cutter/CutterRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace nubo::cutter {

// Minutes never roll over into hours (3725 s is 62:05) and fractions are dropped, not rounded:
// 59.9 stays 00:59.
TEST(CutterRules, WritesMinutesAndSeconds) {
    const std::pair<double, const char*> cases[] = {
        {0, "00:00"}, {-3, "00:00"}, {std::numeric_limits<double>::quiet_NaN(), "00:00"},
        {std::numeric_limits<double>::infinity(), "00:00"}, {59.9, "00:59"}, {61, "01:01"},
        {3725, "62:05"}, {65.4, "01:05"}, {130, "02:10"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(timecode(seconds), text) << seconds;
}

TEST(CutterRules, MakesFileSlugsAndFreeCodes) {
    EXPECT_EQ(fileSlug("My Clip!"), "my-clip");
    EXPECT_EQ(fileSlug("  "), "cut-video");
    // Letters outside ASCII count as separators, and dashes at either end go, which leaves the n
    // alone.
    EXPECT_EQ(fileSlug("--Ünï--"), "n");
    const QSet<QString> taken{"/intro-cut", "/intro-cut-2"};
    EXPECT_EQ(outputCode("/Intro Cut", {}), "/intro-cut");
    // Numbering starts at 2 and skips taken codes, so with -2 in use the next is -3.
    EXPECT_EQ(outputCode("/Intro Cut", taken), "/intro-cut-3");
    EXPECT_EQ(outputCode("", {}), "/cut");
    EXPECT_EQ(outputCode("// /", {}), "/cut");
    // Unlike fileSlug, a code keeps its outer dashes.
    EXPECT_EQ(outputCode("--x--", {}), "/--x--");
    EXPECT_EQ(proposedName("/a/Holiday.mov"), "Holiday cut");
    EXPECT_EQ(proposedCode("Holiday cut"), "holiday-cut");
    // The cut falls after 20 characters, even where that leaves a dash at the end.
    EXPECT_EQ(proposedCode("A very long holiday name cut"), "a-very-long-holiday-");
    EXPECT_EQ(proposedCode("!!!"), "cut");
}

TEST(CutterRules, AnImportedCopyProposesTheNameTheUserPicked) {
    // The prefix goes only when a whole UUID, in either letter case, follows "studio-"; a single X
    // among its digits keeps the full name.
    const std::pair<const char*, const char*> cases[] = {
        {"/d/Attachments/studio-B8F1D251-1EA4-4C4B-9E0B-3A1F2B7C9D10-clip.mp4", "clip cut"},
        {"studio-b8f1d251-1ea4-4c4b-9e0b-3a1f2b7c9d10-Holiday.2024.mov", "Holiday.2024 cut"},
        // The user's own files that only look alike keep their names.
        {"/a/studio-notes-clip.mp4", "studio-notes-clip cut"},
        {"/a/studio-B8F1D251-1EA4-4C4B-9E0B-3A1F2B7C9D1X-clip.mp4", "studio-B8F1D251-1EA4-4C4B-9E0B-3A1F2B7C9D1X-clip cut"},
        {"/a/resizer-B8F1D251-1EA4-4C4B-9E0B-3A1F2B7C9D10-clip.mp4", "resizer-B8F1D251-1EA4-4C4B-9E0B-3A1F2B7C9D10-clip cut"},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(proposedName(path), name) << path;
    }
    EXPECT_EQ(proposedCode(proposedName(cases[0].first)), "clip-cut");
}

TEST(CutterRules, FiltersMediaByExtension) {
    struct Case { const char* path; const char* filter; bool passes; };
    const Case cases[] = {
        {"a.MP4", "Videos", true}, {"a.webm", "Videos", true}, {"a.png", "Videos", false},
        {"a.png", "Images", true}, {"a.gif", "Images", false}, {"a.gif", "GIFs", true},
        {"a.txt", "All", true}, {"a.mp4", "Other", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesFilter(c.path, c.filter), c.passes) << c.path << " " << c.filter;
    EXPECT_TRUE(isVideo("x.MOV"));
    EXPECT_FALSE(isVideo("x.gif"));
}

TEST(CutterRules, ClampsTheRangeAndKeepsTheEndAfterTheStart) {
    struct Case { double start, end, duration, lower, upper; };
    // The start is held within the duration first, then the end is raised to it: 5 to 3 becomes 5
    // to 5.
    const Case cases[] = {{5, 3, 10, 5, 5}, {4, 4, 10, 4, 4}, {0, 99, 40, 0, 40}, {-2, 5, 10, 0, 5}, {0, 5, 0, 0, 0},
                          {12, 15, 10, 10, 10}};
    for (const Case& c : cases) {
        const Range r = clampedRange(c.start, c.end, c.duration);
        EXPECT_DOUBLE_EQ(r.lower, c.lower) << c.start << " " << c.end;
        EXPECT_DOUBLE_EQ(r.upper, c.upper) << c.start << " " << c.end;
    }
    // An overtaken end moves to 0.1 s past the start, but no further than the duration.
    EXPECT_DOUBLE_EQ(endFollowingStart(7, 5, 10), 7.1);
    EXPECT_DOUBLE_EQ(endFollowingStart(10, 5, 10), 10);
    EXPECT_DOUBLE_EQ(endFollowingStart(3, 5, 10), 5);

    struct Bounds { double start, duration, inMax, outMin, outMax; };
    // The in slider's maximum stays at least 0.1, even for an empty clip, while the out slider's
    // minimum is capped at the duration.
    const Bounds bounds[] = {{0, 10, 10, 0.1, 10}, {10, 10, 10, 10, 10}, {0, 0.05, 0.1, 0.05, 0.05},
                             {0.1, 0.15, 0.15, 0.15, 0.15}, {0, 0, 0.1, 0, 0}};
    for (const Bounds& b : bounds) {
        const SliderBounds s = sliderBounds(b.start, b.duration);
        EXPECT_DOUBLE_EQ(s.inMaximum, b.inMax) << b.start << " " << b.duration;
        EXPECT_NEAR(s.outMinimum, b.outMin, 1e-9) << b.start << " " << b.duration;
        EXPECT_DOUBLE_EQ(s.outMaximum, b.outMax) << b.start << " " << b.duration;
        EXPECT_LE(s.outMinimum, s.outMaximum);
    }
    // At 600 ticks a second, a third is exactly 200 ticks.
    EXPECT_DOUBLE_EQ(roundedToTicks(1.0 / 3), 200.0 / 600);
}

}  // namespace nubo::cutter
