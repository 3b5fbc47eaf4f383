/*
 * Follows symbol names to their glyph, its presence in the symbol font and the icon drawn, and
 * expects an unknown name to yield empty results.
 */
#include "ui/SymbolIcons.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

using namespace nubo;

TEST(SymbolIcons, DrawsMappedNamesFromTheBundledIconFontAndNothingElse) {
    ASSERT_TRUE(symbolFontAvailable());
    const QFontMetrics metrics(symbolFont(18));
    for (const char* name : {"pencil", "globe", "trash", "sparkle.magnifyingglass", "checkmark.circle.fill"}) {
        const QString glyph = symbolGlyph(QString::fromLatin1(name));
        // Ends the test unless the glyph is one UTF-16 unit, since at(0) below must not index an
        // empty string.
        ASSERT_EQ(glyph.size(), 1) << name;
        EXPECT_TRUE(metrics.inFont(glyph.at(0))) << name;
        EXPECT_FALSE(symbolIcon(QString::fromLatin1(name), Qt::black).isNull()) << name;
    }
    EXPECT_TRUE(symbolGlyph(QStringLiteral("no.such.symbol")).isEmpty());
    EXPECT_TRUE(symbolIcon(QStringLiteral("no.such.symbol"), Qt::black).isNull());
}
