/*
 * Puts a help page on screen with a clock the tests move by hand and three counters behind its
 * callbacks. Time passes only when a test sets a number, and the blink reacts when the test calls
 * its step, so ten seconds of blinking take no real waiting. The tests follow the blink through
 * showing, hiding and running out, then click the three buttons, then compare the card
 * illustrations with the card table.
 */
#include "marketplace/GuidePreview.h"
#include "marketplace/HelpGuideView.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

struct Page {
    qint64 now = 0;
    int tours = 0, shortcuts = 0, ideas = 0;
    // Declared last so that the clock and counters are initialised before the view can call its
    // lambdas. They capture this, so a Page must stay where it was built.
    HelpGuideView view{HelpGuideView::Callbacks{[this] { ++tours; }, [this] { ++shortcuts; }, [this] { ++ideas; }},
                       nullptr, [this] { return now; }};
};

}  // namespace

TEST(HelpGuideView, TheCalloutBlinksForTenSecondsFromEachAppearance) {
    Page page;
    GuideBlink& blink = page.view.blink();
    EXPECT_FALSE(blink.blinkOn()) << "nothing blinks before the page is shown";
    page.view.show();
    EXPECT_TRUE(blink.blinkOn());
    EXPECT_TRUE(blink.isRunning());

    page.now = 450;
    blink.step();
    EXPECT_FALSE(blink.blinkOn()) << "the first change comes 0.45 s later";
    // Steps of 450 ms reach 9900, still inside ten seconds, and then 10350, the first one past it.
    // The 20000 bound ends the loop if the blink never stops.
    while (blink.isRunning() && page.now < 20000) {
        page.now += GuideBlink::intervalMs;
        blink.step();
    }
    EXPECT_EQ(page.now, 10350);
    EXPECT_FALSE(blink.blinkOn()) << "it rests in the normal look";

    // Leaving mid-blink stops it where it is; coming back starts over, highlighted.
    page.view.hide();
    page.view.show();
    page.now += GuideBlink::intervalMs;
    blink.step();
    page.view.hide();
    EXPECT_FALSE(blink.isRunning());
    // Either look is fine here; what counts is that a step after hiding does not change it.
    const bool left = blink.blinkOn();
    page.now += GuideBlink::intervalMs;
    blink.step();
    EXPECT_EQ(blink.blinkOn(), left);
    page.view.show();
    EXPECT_TRUE(blink.blinkOn());
    EXPECT_TRUE(blink.isRunning());
}

TEST(HelpGuideView, EachButtonCallsItsOneCallbackAndLeavesTheBlinkAlone) {
    Page page;
    page.view.show();
    const struct {
        const char* text;
        int Page::*count;
    } buttons[] = {{"Take the guided tour", &Page::tours},
                   {"+ Create a shortcut", &Page::shortcuts},
                   {"Explore shortcut ideas", &Page::ideas}};
    for (const auto& b : buttons) {
        QPushButton* button = nullptr;
        for (auto* candidate : page.view.findChildren<QPushButton*>())
            if (candidate->text() == QString::fromUtf8(b.text)) button = candidate;
        ASSERT_NE(button, nullptr) << b.text;
        const int before = page.tours + page.shortcuts + page.ideas;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(page.*b.count, 1) << b.text;
        // The sum shows that a click reached no second callback as well.
        EXPECT_EQ(page.tours + page.shortcuts + page.ideas, before + 1) << b.text;
        EXPECT_TRUE(page.view.blink().blinkOn()) << b.text;
        EXPECT_TRUE(page.view.blink().isRunning()) << b.text;
    }
}

TEST(HelpGuideView, FourteenCardsEachWithItsIllustrationAndTheLastOneTheFallback) {
    Page page;
    page.view.resize(900, 700);
    page.view.show();
    const QList<GuidePreview*> previews = page.view.findChildren<GuidePreview*>();
    ASSERT_EQ(previews.size(), 14);
    for (int index = 0; index < previews.size(); ++index) {
        EXPECT_EQ(previews.at(index)->kind(), HelpGuideView::cards().at(index).kind) << index;
        EXPECT_EQ(previews.at(index)->width(), 270) << index;
        // Comparing two truths also fails if an earlier card shows the fallback.
        EXPECT_EQ(previews.at(index)->sample() == GuideSample::Fallback, index == 13) << index;
    }
}
