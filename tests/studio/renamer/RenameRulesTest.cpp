/*
 * Checks the naming rules as plain functions on strings, without files or widgets. Tables of
 * inputs and expected results cover the new base name, the numbering, the split into base and
 * extension, and the hints the page uses. The base name is computed without its extension, from
 * the rule's inputs and the file's position in the list.
 */
#include "studio/renamer/RenameRules.h"

#include <gtest/gtest.h>

namespace nubo::renamer {

TEST(RenameRules, EachRuleMakesTheNewBaseName) {
    struct Case { const char* mode; const char* value; const char* replacement; const char* base; const char* name; };
    // A prefix that does not match leaves the name alone, and an empty one simply puts the
    // replacement in front. Matching goes by canonical equality, so e plus a combining accent
    // removes the single character é. Title Case keeps the whitespace it finds, while a run of
    // spaces becomes one hyphen, with a no-break space counting as a space.
    const Case cases[] = {
        {"Add prefix", "x-", "", "photo", "x-photo"},
        {"Add suffix", "-x", "", "photo", "photo-x"},
        {"Replace prefix", "IMG_", "", "IMG_0001", "0001"},
        {"Replace prefix", "IMG_", "", "DSC_2", "DSC_2"},
        {"Replace prefix", "", "new-", "a", "new-a"},
        {"Replace prefix", "e\u0301", "E", "\u00e9t\u00e9", "Et\u00e9"},   // canonically equal
        {"Replace suffix", "_final", "", "report_final", "report"},
        {"Replace suffix", "😀", "!", "hi😀", "hi!"},
        {"Replace suffix", "", "-end", "a", "a-end"},
        {"Find & replace", "img", "photo", "IMG_img", "photo_photo"},
        {"Find & replace", "", "x", "abc", "abc"},
        {"Lowercase", "", "", "Photo", "photo"},
        {"Lowercase", "", "", "ÀÉÎ", "àéî"},
        {"UPPERCASE", "", "", "straße", "STRASSE"},
        {"Title Case", "", "", "hello wORLD\tagain", "Hello World\tAgain"},
        {"Title Case", "", "", "état civil", "État Civil"},
        {"Spaces to hyphens", "", "", "two  words", "two-words"},
        {"Spaces to hyphens", "", "", " edge\u00a0case ", "-edge-case-"},
        {"Unknown rule", "", "", "same", "same"},
    };
    for (const Case& c : cases) {
        const RuleInputs in{c.mode, QString::fromUtf8(c.value), QString::fromUtf8(c.replacement), "1"};
        EXPECT_EQ(renamedBase(in, QString::fromUtf8(c.base), 0), QString::fromUtf8(c.name)) << c.mode << " " << c.base;
    }
}

TEST(RenameRules, NumbersFromTheStartingNumberAndRefusesOverflow) {
    struct Case { const char* start; const char* first; const char* third; };
    // The number is the start plus the position, so 007 gives 7 and then 9 at position 2, without
    // padding. Text that is not a whole number, has a leading space or is too large falls back to
    // 1. A start of -1 gives "a--1", the separator followed by the minus sign.
    const Case cases[] = {
        {"7", "a-7", "a-9"}, {"007", "a-7", "a-9"}, {"", "a-1", "a-3"}, {"x", "a-1", "a-3"},
        {" 7", "a-1", "a-3"}, {"-1", "a--1", "a-1"}, {"+5", "a-5", "a-7"},
        {"99999999999999999999", "a-1", "a-3"},
    };
    for (const Case& c : cases) {
        const RuleInputs in{"Sequential numbering", "", "", c.start};
        EXPECT_EQ(renamedBase(in, "a", 0), c.first) << c.start;
        EXPECT_EQ(renamedBase(in, "a", 2), c.third) << c.start;
    }
    const RuleInputs top{"Sequential numbering", "", "", "9223372036854775806"};
    EXPECT_EQ(renamedBase(top, "a", 1), "a-9223372036854775807");
    // Position 1 reaches the largest signed 64-bit number; position 2 would pass it, so there is
    // no name at all rather than a wrapped one.
    EXPECT_FALSE(renamedBase(top, "a", 2));
}

TEST(RenameRules, SplitsAtTheLastDotAndPicksIcons) {
    struct Case { const char* name; const char* base; const char* extension; };
    // A dot at the very start or end does not begin an extension and stays in the base.
    const Case cases[] = {{"archive.tar.gz", "archive.tar", "gz"}, {"README", "README", ""},
                          {".bashrc", ".bashrc", ""}, {"Photo.JPG", "Photo", "JPG"}, {"trailing.", "trailing.", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(splitFileName(c.name).base, c.base) << c.name;
        EXPECT_EQ(splitFileName(c.name).extension, c.extension) << c.name;
    }
    // The extension is matched without regard to case, and a name without one gets the plain
    // document icon.
    EXPECT_EQ(iconFor("a.HEIC"), "photo");
    EXPECT_EQ(iconFor("a.m4v"), "film");
    EXPECT_EQ(iconFor("a.wav"), "waveform");
    EXPECT_EQ(iconFor("a"), "doc");
    EXPECT_EQ(fieldLabels("Find & replace"), QStringList({"Text to find", "Replace with"}));
    EXPECT_TRUE(needsValue("Replace suffix"));
    EXPECT_FALSE(needsValue("Sequential numbering"));
}

}  // namespace nubo::renamer
