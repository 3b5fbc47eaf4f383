#include "picker/PickerGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace nubo;

namespace {

struct SizeCase {
    QRectF visible;
    double share;
    double aspect;
    double width;
    double height;
};

TEST(PickerPopupSize, CoversAClampedShareOfTheVisibleArea) {
    const SizeCase cases[] = {
        {{0, 0, 1440, 900}, 0.22, 1.55, 664.8, 428.9},
        {{0, 0, 1440, 900}, 0.5, 1.55, 708.7, 457.2},    // above the largest share
        {{0, 0, 1440, 900}, 0.01, 1.55, 400.9, 258.6},   // below the smallest share
        {{0, 0, 1440, 900}, 0.22, 1.08, 554.9, 513.8},   // image command
        {{0, 0, 1440, 875}, 0.22, 1.55, 655.5, 422.9},
        {{0, 0, 1440, 875}, 0.22, 1.08, 547.2, 506.6},
        {{300, 25, 1440, 875}, 0.22, 1.55, 655.5, 422.9},   // the frame's position plays no part
        {{0, 0, 2000, 300}, 0.25, 1.55, 465, 300},          // a wide, low frame limits by height
        {{0, 0, 200, 2000}, 0.25, 1.55, 200, 129.0},        // a narrow frame limits by width
        {{0, 0, 0, 0}, 0.22, 1.55, 0, 0},                   // a degenerate frame gives nothing
    };
    for (const auto& c : cases) {
        const QSizeF size = pickerPopupSize(c.visible, c.share, c.aspect);
        EXPECT_NEAR(size.width(), c.width, 0.06) << c.visible.width() << "x" << c.visible.height() << " " << c.share;
        EXPECT_NEAR(size.height(), c.height, 0.06) << c.visible.width() << "x" << c.visible.height() << " " << c.share;
    }
}

TEST(PickerPopupSize, TreatsAShareThatIsNoNumberAsTheSmallest) {
    const QSizeF size = pickerPopupSize({0, 0, 1440, 900}, std::numeric_limits<double>::quiet_NaN(), 1.55);
    EXPECT_NEAR(size.width(), 400.9, 0.06);
}

TEST(PickerPosition, DefaultsToCentredTwentyBelowTheTop) {
    const QPointF origin = defaultPickerOrigin({1440, 25, 1920, 1055}, {600, 400});
    EXPECT_EQ(origin, QPointF(1440 + 960 - 300, 45));
}

struct ClampCase {
    QPointF saved;
    QPointF expected;
};

TEST(PickerPosition, PullsARememberedOriginOntoTheVisibleFrame) {
    const QRectF visible{0, 0, 1440, 900};
    const QSizeF size{664.8, 428.9};
    const ClampCase cases[] = {
        {{100, 200}, {100, 200}},                        // inside: kept
        {{-5000, -99999}, {0, 0}},                       // off the top left
        {{5000, 5000}, {1440 - 664.8, 900 - 428.9}},     // off the bottom right: right and bottom edges on the frame
        {{800, 300}, {1440 - 664.8, 300}},               // only the right edge sticks out
    };
    for (const auto& c : cases) {
        const QPointF origin = clampedPickerOrigin(c.saved, visible, size);
        EXPECT_NEAR(origin.x(), c.expected.x(), 1e-9) << c.saved.x() << "," << c.saved.y();
        EXPECT_NEAR(origin.y(), c.expected.y(), 1e-9) << c.saved.x() << "," << c.saved.y();
    }
    // On a second display the frame's own edges bound the origin.
    EXPECT_EQ(clampedPickerOrigin({0, 0}, {1440, 25, 1920, 1055}, {600, 400}), QPointF(1440, 25));
    // A window taller than the frame keeps its top edge visible.
    EXPECT_EQ(clampedPickerOrigin({0, 500}, {0, 0, 1440, 300}, {465, 400}).y(), 0);
}

TEST(PickerResize, KeepsTheTopEdgeAndStaysInsideTheFrame) {
    const QRectF bounds{0, 0, 1440, 875};
    const QSizeF normal = pickerPopupSize(bounds, 0.22, 1.55);
    const QSizeF image = pickerPopupSize(bounds, 0.22, 1.08);

    // Up in the screen: the enlarged popup grows downwards from the same top edge.
    const QRectF high = resizedPickerFrame({{200, 100}, normal}, image, bounds);
    EXPECT_EQ(high.topLeft(), QPointF(200, 100));
    EXPECT_EQ(high.size(), image);

    // Near the bottom: it moves up just enough to stay inside, and back to the
    // normal size it keeps that top edge.
    const QRectF low = resizedPickerFrame({{200, 875 - normal.height()}, normal}, image, bounds);
    EXPECT_DOUBLE_EQ(low.bottom(), 875);
    const QRectF back = resizedPickerFrame(low, normal, bounds);
    EXPECT_DOUBLE_EQ(back.top(), low.top());
    EXPECT_EQ(back.size(), normal);

    // Never larger than the bounds.
    const QRectF huge = resizedPickerFrame({{0, 0}, normal}, {2000, 2000}, bounds);
    EXPECT_EQ(huge.size(), QSizeF(1440, 875));
}

}  // namespace
