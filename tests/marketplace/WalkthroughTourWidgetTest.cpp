/*
 * Drives the eight-page tour with simulated clicks and key presses, first as a bare view and then
 * through the host that shows it as a sheet. The view only reports through its callback that the
 * user is done; the host answers by recording the tour as seen, clearing its show flag and taking
 * the sheet away. Buttons are found by their visible text, so changing a caption breaks these
 * tests.
 */
#include "core/Defaults.h"
#include "marketplace/GuidePreview.h"
#include "marketplace/TourSheetHost.h"
#include "marketplace/WalkthroughTourView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// Null means no button has this text, which is also how a test proves that a button is gone.
QPushButton* buttonNamed(const QWidget& parent, const QString& text) {
    for (auto* button : parent.findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

QString step(const QWidget& tour) { return tour.findChild<QLabel*>(QStringLiteral("tourStep"))->text(); }

// True only means that the button was found and clicked; the caller still has to check the effect.
bool click(const QWidget& parent, const QString& text) {
    QPushButton* button = buttonNamed(parent, text);
    if (!button) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

}  // namespace

TEST(WalkthroughTour, StepsThroughEightPagesWithoutLeavingThem) {
    int finished = 0;
    WalkthroughTourView tour([&] { ++finished; });
    tour.show();
    EXPECT_EQ(tour.size(), QSize(690, 510));
    EXPECT_EQ(step(tour), QStringLiteral("Step 1 of 8"));
    EXPECT_FALSE(buttonNamed(tour, QStringLiteral("Back"))->isEnabled());
    // Called directly, because the disabled button gives no way to test the lower bound.
    tour.back();
    EXPECT_EQ(tour.page(), 0);

    for (int page = 1; page < 8; ++page) {
        ASSERT_TRUE(click(tour, QStringLiteral("Next"))) << page;
        EXPECT_EQ(tour.page(), page);
        EXPECT_EQ(tour.findChild<GuidePreview*>()->kind(), WalkthroughTourView::pages().at(page).kind) << page;
    }
    EXPECT_EQ(step(tour), QStringLiteral("Step 8 of 8"));
    EXPECT_EQ(buttonNamed(tour, QStringLiteral("Next")), nullptr) << "the last page ends instead";
    // next() on the last page neither moves nor finishes: the count is still 0 below.
    tour.next();
    EXPECT_EQ(tour.page(), 7);
    ASSERT_TRUE(click(tour, QStringLiteral("Back")));
    EXPECT_EQ(step(tour), QStringLiteral("Step 7 of 8"));
    EXPECT_EQ(finished, 0);

    ASSERT_TRUE(click(tour, QStringLiteral("Next")));
    ASSERT_TRUE(click(tour, QStringLiteral("Get started")));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(tour.page(), 7) << "the tour does not close or move itself";
}

TEST(WalkthroughTour, SkipEscapeAndCloseEachFinishOnceFromAnyPage) {
    int finished = 0;
    WalkthroughTourView first([&] { ++finished; });
    first.show();
    ASSERT_TRUE(click(first, QStringLiteral("Skip")));
    EXPECT_EQ(finished, 1);

    WalkthroughTourView last([&] { ++finished; });
    last.show();
    // Seven steps lead from page 0 to page 7, the last one.
    for (int page = 1; page < 8; ++page) last.next();
    ASSERT_TRUE(click(last, QStringLiteral("Skip")));
    EXPECT_EQ(finished, 2);

    QTest::keyClick(&last, Qt::Key_Escape);
    EXPECT_EQ(finished, 3);
    // Closing counts as one more finish, but the view itself stays up.
    last.close();
    EXPECT_EQ(finished, 4);
    EXPECT_TRUE(last.isVisible()) << "only the owner removes the sheet";
}

TEST(TourSheetHost, FinishingRecordsTheTourAsSeenClosesTheSheetAndANewTourStartsAtTheFirstPage) {
    Defaults defaults;
    QWidget window;
    window.show();
    TourSheetHost host(defaults);
    host.setDialogParent(&window);
    EXPECT_FALSE(host.showTour());

    host.setShowTour(true);
    // QPointer turns null if the host deletes the sheet, so the check after finishing can accept
    // either a deleted or a hidden one.
    QPointer<WalkthroughTourView> sheet = host.sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    for (int page = 1; page < 8; ++page) ASSERT_TRUE(click(*sheet, QStringLiteral("Next")));
    ASSERT_TRUE(click(*sheet, QStringLiteral("Get started")));
    EXPECT_TRUE(TourSheetHost::tourSeen.read(defaults));
    EXPECT_FALSE(host.showTour());
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());

    // Seen or not, the button opens the tour again, on its first page.
    host.setShowTour(true);
    ASSERT_NE(host.sheet(), nullptr);
    EXPECT_EQ(host.sheet()->page(), 0);
    EXPECT_EQ(step(*host.sheet()), QStringLiteral("Step 1 of 8"));
    QTest::keyClick(host.sheet(), Qt::Key_Escape);
    EXPECT_FALSE(host.showTour()) << "Escape is Skip: no flag is left up without a sheet";
}
