/*
 * Checks the order in which names are sorted, with and without numeric comparison, under a range
 * of default locales. The collator functions take no locale argument, so each test sets the
 * default first and asks for the collator while that setting is in force.
 */
#include "core/Collation.h"

#include "core/support/SortLocales.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace nubo {
namespace {

// A stable sort keeps names that compare equal in input order, so the result is fully determined.
QStringList sorted(QStringList names, const QCollator& collator) {
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

TEST(Collation, FileBrowserOrderHoldsInEveryLocale) {
    for (const QLocale& locale : test::sortLocales()) {
        const test::ScopedDefaultLocale scoped(locale);
        const std::string name = locale.name().toStdString();
        EXPECT_EQ(sorted({"Item 100", "item 2", "Item 10", "Item 1", "banana", "Apple"}, fileBrowserCollator()),
                  QStringList({"Apple", "banana", "Item 1", "item 2", "Item 10", "Item 100"}))
            << name;
        // Without numeric mode digits stay text, but case is still ignored.
        EXPECT_EQ(sorted({"Item 2", "item 10", "banana", "Apple"}, caseInsensitiveCollator()),
                  QStringList({"Apple", "banana", "item 10", "Item 2"}))
            << name;
    }
}

// The inner block ends the German setting before C is set. For C just the language is checked, so
// the test does not depend on which locale takes its place.
TEST(Collation, KeepsARealLocaleAndReplacesOnlyC) {
    {
        const test::ScopedDefaultLocale scoped(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(collationLocale().name(), QStringLiteral("de_DE"));
    }
    const test::ScopedDefaultLocale scoped(QLocale::c());
    EXPECT_NE(collationLocale().language(), QLocale::C);
}

}  // namespace
}  // namespace nubo
