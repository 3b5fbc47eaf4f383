/*
 * Builds heroes and section pages and reads back what they show: label texts, gradient stops,
 * shadow colour and shortened headings. Labels are found by object name through labelText, so
 * renaming one in the widget breaks these tests. The page test closes the chain by checking that a
 * SectionHero description arrives at the hero inside the page, with defaults for what it leaves
 * empty.
 */
#include "ui/ElidedLabel.h"
#include "ui/SectionPage.h"
#include "ui/Theme.h"
#include "ui/WexaSectionHero.h"

#include <QGradientStops>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// Searches all descendants. A label that is not found gives a text no hero shows, so the
// comparison fails with a readable message instead of a null pointer crash.
QString labelText(const QWidget& hero, const char* name) {
    const auto* label = hero.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

}  // namespace

TEST(WexaSectionHero, DefaultsReadTheWorkspaceEyebrowOverTheThemesPair) {
    WexaSectionHero hero(QStringLiteral("Dashboard"), QStringLiteral("Your day"), QStringLiteral("sparkles"));
    EXPECT_EQ(labelText(hero, "heroEyebrow"), QStringLiteral("NUBO WORKSPACE"));
    EXPECT_EQ(labelText(hero, "heroTitle"), QStringLiteral("Dashboard"));
    EXPECT_EQ(labelText(hero, "heroSubtitle"), QStringLiteral("Your day"));
    const QColor violet = Theme::light().color(Theme::Role::HeroStart);
    // Must stop the test on failure, because first() may not be called on an empty list.
    ASSERT_EQ(hero.colors().size(), 2);
    EXPECT_EQ(hero.colors().first(), violet);
    // The expected shadow is made with the same setAlphaF call on the same colour, so rounding of
    // 0.18 cannot make the two differ.
    QColor shadow = violet;
    shadow.setAlphaF(0.18);
    EXPECT_EQ(hero.shadowColor(), shadow);
}

TEST(WexaSectionHero, ColoursSpreadEvenlyCornerToCornerAndNoneFailsNothing) {
    const QRectF band(0, 0, 400, 100);
    const QList<QColor> three = {Qt::red, Qt::green, Qt::blue};
    const QLinearGradient gradient = WexaSectionHero::bandGradient(band, three);
    const QGradientStops stops = gradient.stops();
    // Three colours sit at 0, 0.5 and 1, so the middle one lands exactly halfway.
    ASSERT_EQ(stops.size(), 3);
    EXPECT_DOUBLE_EQ(stops.at(1).first, 0.5);
    EXPECT_EQ(stops.at(2).second, QColor(Qt::blue));
    EXPECT_EQ(gradient.start(), band.topLeft());
    EXPECT_EQ(gradient.finalStop(), band.bottomRight());

    WexaSectionHero coloured(QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("bolt.fill"),
                             QStringLiteral("E"), three);
    // rgb() leaves the alpha out, so the see-through shadow can be compared with opaque red.
    EXPECT_EQ(coloured.shadowColor().rgb(), QColor(Qt::red).rgb()) << "the shadow takes the first colour";

    // No colours and an unknown symbol together: grab() forces a paint without showing the window,
    // so drawing has to cope with both.
    WexaSectionHero empty(QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("no.such.symbol"),
                          QStringLiteral("E"), {});
    empty.resize(600, 140);
    const QImage drawn = empty.grab().toImage();
    EXPECT_FALSE(drawn.isNull());
    EXPECT_EQ(empty.shadowColor().rgb(), Theme::of(&empty).named(AccentColor::purple).rgb());
    // QColor stores alpha as an integer, so 0.18 comes back slightly off and needs a tolerance.
    EXPECT_NEAR(empty.shadowColor().alphaF(), 0.18, 0.001);
}

TEST(WexaSectionHero, TitleAndSubtitleStopAfterTwoLinesButTheEyebrowNever) {
    const QString longText = QStringLiteral("A very long heading that keeps going ").repeated(8).trimmed();
    const QString longEyebrow = QStringLiteral("EYEBROW WORDS ").repeated(12).trimmed();
    WexaSectionHero hero(longText, longText, QStringLiteral("sparkles"), longEyebrow);
    // The narrow width makes the 295-character text need more than two lines; showing the hero
    // lets the layout give the labels their real widths.
    hero.resize(420, 300);
    hero.show();
    for (const char* name : {"heroTitle", "heroSubtitle"}) {
        const auto* label = hero.findChild<ElidedLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        // The label's text holds its own line breaks, so one newline at most means two lines at
        // most. The full text stays reachable through the accessible name and the tooltip.
        EXPECT_LE(label->text().count(QLatin1Char('\n')), 1) << name;
        EXPECT_TRUE(label->text().endsWith(QStringLiteral("…"))) << name;
        EXPECT_EQ(label->accessibleName(), longText) << name;
        EXPECT_EQ(label->toolTip(), ElidedLabel::toolTipText(longText)) << name;
        EXPECT_LE(label->heightForWidth(label->width()), 2 * label->fontMetrics().lineSpacing() + 2) << name;
    }
    EXPECT_EQ(labelText(hero, "heroEyebrow"), longEyebrow);

    // Short texts are left whole.
    EXPECT_EQ(ElidedLabel::elidedText(QStringLiteral("Short"), hero.font(), 300, 2), QStringLiteral("Short"));
}

TEST(SectionPage, WearsTheHeroAndFallsBackToItsDefaults) {
    // The empty first field and the two unset colours at the end are what must fall back to the
    // hero's defaults.
    SectionPage page(SectionHero{{}, QStringLiteral("Settings"), QStringLiteral("Yours"), QStringLiteral("gearshape"),
                                 {}, {}});
    auto* hero = page.findChild<WexaSectionHero*>();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(labelText(*hero, "heroEyebrow"), WexaSectionHero::defaultEyebrow);
    EXPECT_EQ(hero->colors(), WexaSectionHero::defaultColors());

    SectionPage own(SectionHero{QStringLiteral("MINE"), QStringLiteral("T"), {}, {}, Qt::red, Qt::blue});
    EXPECT_EQ(own.findChild<WexaSectionHero*>()->colors(), (QList<QColor>{Qt::red, Qt::blue}));
}
