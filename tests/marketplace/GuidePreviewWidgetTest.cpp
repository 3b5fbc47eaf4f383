/*
 * Checks the guide's preview pictures at three levels: the mapping from a kind string to its
 * sample, the rendered pixels, and the symbol glyphs. The pixel test compares renderings made in
 * the same run with each other, so it needs no stored reference images and does not depend on the
 * fonts' exact look.
 */
#include "marketplace/GuidePreview.h"
#include "ui/SymbolIcons.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

QImage drawn(const QString& kind) {
    GuidePreview preview(kind);
    // The height follows from the fixed width of 270, so images of different kinds can differ in
    // height.
    preview.resize(270, preview.heightForWidth(270));
    return preview.grab().toImage();
}

}  // namespace

TEST(GuidePreview, KnownKindsMatchExactlyAndEverythingElseDrawsTheFallback) {
    // The last two rows differ from a known kind only by a capital or a trailing space, so folding
    // case or trimming in the lookup would fail here.
    const struct {
        const char* kind;
        GuideSample sample;
    } cases[] = {
        {"shortcuts", GuideSample::Shortcuts}, {"calculator", GuideSample::Calculator},
        {"dynamic", GuideSample::Dynamic},     {"batch", GuideSample::Batch},
        {"collections", GuideSample::Collections}, {"bulk", GuideSample::Bulk},
        {"media", GuideSample::Media},         {"clipboard", GuideSample::Clipboard},
        {"apps", GuideSample::Apps},           {"account", GuideSample::Account},
        {"privacy", GuideSample::Fallback},    {"", GuideSample::Fallback},
        {"Shortcuts", GuideSample::Fallback},  {"shortcuts ", GuideSample::Fallback},
    };
    for (const auto& c : cases) EXPECT_EQ(GuidePreview::sampleFor(QString::fromLatin1(c.kind)), c.sample) << c.kind;
}

TEST(GuidePreview, EveryKindSharesTheFrameAndTitleRowAndOnlyTheSampleDiffers) {
    const QImage fallback = drawn(QStringLiteral("privacy"));
    EXPECT_EQ(drawn(QStringLiteral("")), fallback) << "the same kind always looks the same";
    constexpr int titleRows = 13 + 12;   // the inset and the title row, above the divider
    for (const char* kind : {"shortcuts", "calculator", "dynamic", "batch", "collections", "bulk", "media", "clipboard",
                             "apps", "account"}) {
        const QImage image = drawn(QString::fromLatin1(kind));
        EXPECT_EQ(image.copy(0, 0, 270, titleRows), fallback.copy(0, 0, 270, titleRows)) << kind;
        // Only rows both images have are compared, from row 25 down. Without this limit, a mere
        // difference in height would make the images unequal even if the samples drew the same.
        const int common = std::min(image.height(), fallback.height());
        EXPECT_NE(image.copy(0, titleRows, 270, common - titleRows), fallback.copy(0, titleRows, 270, common - titleRows))
            << kind;
    }
}

TEST(GuidePreview, EverySymbolOfTheGuideDrawsAGlyph) {
    ASSERT_TRUE(symbolFontAvailable());
    const QFontMetrics metrics(symbolFont(18));
    for (const char* name : {"checkmark.square.fill", "photo.fill", "waveform", "film.fill", "doc.on.clipboard",
                             "plus.circle.fill", "globe.americas.fill", "arrow.up.right.square",
                             "person.crop.circle.fill", "envelope.badge.shield.half.filled", "lock.shield.fill",
                             "square.and.arrow.up", "play.fill", "sparkles.rectangle.stack.fill", "sparkles",
                             "questionmark.circle"}) {
        const QString glyph = symbolGlyph(QString::fromLatin1(name));
        // Stops the test here because at(0) below needs a non-empty string; inFont also takes a
        // single QChar, so the glyph must fit in one UTF-16 unit.
        ASSERT_EQ(glyph.size(), 1) << name;
        EXPECT_TRUE(metrics.inFont(glyph.at(0))) << name;
    }
}
