/*
 * Checks the wording of counted nouns: a singular for exactly one, a plural for zero, negative and
 * larger counts, and the same rule when a locale groups the digits.
 */
#include "core/CountText.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace nubo;

TEST(CountText, TheNounIsSingularForExactlyOne) {
    // An empty `many` asks for the noun plus "s", so 2 with "media item" gives "2 media items".
    struct Case { qint64 count; const char* one; const char* many; const char* text; };
    const Case cases[] = {
        {1, "shortcut", "", "1 shortcut"},     {0, "shortcut", "", "0 shortcuts"},
        {2, "media item", "", "2 media items"}, {-1, "second", "", "-1 seconds"},
        {1, "child", "children", "1 child"},    {3, "child", "children", "3 children"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countText(c.count, QString::fromUtf8(c.one), QString::fromUtf8(c.many)), QString::fromUtf8(c.text))
            << c.count << ' ' << c.one;
    // Large counts in the locale's grouping keep the same noun rule.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(countText(english, 12345, QStringLiteral("shortcut")), "12,345 shortcuts");
    EXPECT_EQ(countText(english, 1, QStringLiteral("collection")), "1 collection");
}
