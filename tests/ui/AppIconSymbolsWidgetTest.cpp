/*
 * Checks that symbol names end up as something visible: each must map to one glyph, the symbol
 * font must contain it, and the icon made from it must leave pixels behind.
 */
#include "core/BuiltInCollections.h"
#include "ui/SymbolIcons.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// A pixel with any opacity counts. An empty image has no rows to scan and so gives false.
bool hasInk(const QIcon& icon) {
    const QImage image = icon.pixmap(24, 24).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

}  // namespace

TEST(AppIconSymbols, EveryBuilderSymbolDrawsAGlyphOfTheBundledFont) {
    ASSERT_TRUE(symbolFontAvailable());
    ASSERT_EQ(wexaAppIconSymbols().size(), 100);
    QStringList names = wexaAppIconSymbols();
    // What the builder's sheets and media views draw besides the app icons.
    names << QStringLiteral("chevron.left") << QStringLiteral("play.fill") << QStringLiteral("pause.fill")
          << QStringLiteral("photo") << QStringLiteral("xmark.circle.fill")
          << QStringLiteral("sparkles.rectangle.stack.fill") << QStringLiteral("sparkle");
    const QFontMetrics metrics(symbolFont(18));
    for (const QString& name : names) {
        const QString glyph = symbolGlyph(name);
        // Stops at the first name without a glyph, which keeps at(0) below off an empty string;
        // the softer checks let the remaining names run.
        ASSERT_EQ(glyph.size(), 1) << name.toStdString() << " has no glyph";
        EXPECT_TRUE(metrics.inFont(glyph.at(0))) << name.toStdString();
        EXPECT_TRUE(hasInk(symbolIcon(name, Qt::black))) << name.toStdString() << " draws nothing";
    }
}
