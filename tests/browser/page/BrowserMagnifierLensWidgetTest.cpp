/*
 * Tests the magnifier lens in two parts: plain geometry, with a lens of 115 by 190 at 2.5 times,
 * and the refresh cycle of a live widget. The lens reaches its view through the model and the
 * store under the tab's id, and takes snapshots from it while its pane is shown. A fake view
 * counts the grabs and lets the test choose the picture, which makes both a failed grab and a
 * stopped refresh observable.
 */
#include "browser/page/BrowserMagnifierLens.h"

#include "browser/WebViewHandle.h"
#include "browser/WexaBrowserTabs.h"
#include "browser/page/BrowserWorkspaceModel.h"
#include "core/Defaults.h"
#include "support/TestTime.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

struct FakeView : WebViewHandle {
    QImage image;
    int grabs = 0;
    void back() override {}
    void forward() override {}
    void reload() override {}
    QImage snapshot() override {
        ++grabs;
        return image;
    }
};

}  // namespace

TEST(BrowserMagnifierLens, CropCoversTheRegionUnderTheLensAndNeverLeavesTheSnapshot) {
    struct Case {
        const char* name;
        QSize pixels;
        QSizeF canvas;
        QPointF center;
        QRectF expected;
    };
    const Case cases[] = {
        {"middle", {800, 600}, {800, 600}, {400, 300}, {377, 262, 46, 76}},
        {"top left corner", {800, 600}, {800, 600}, {0, 0}, {0, 0, 46, 76}},
        {"bottom right corner", {800, 600}, {800, 600}, {800, 600}, {754, 524, 46, 76}},
        {"pixel ratio 2", {1600, 1200}, {800, 600}, {400, 300}, {754, 524, 92, 152}},
        {"narrower than the crop", {30, 600}, {30, 600}, {15, 300}, {0, 262, 30, 76}},
    };
    for (const auto& c : cases) {
        // 115 / 2.5 by 190 / 2.5 gives a crop of 46 by 76, so the middle case starts at 400 - 23 =
        // 377 and 300 - 38 = 262. At pixel ratio 2 these numbers double. At an edge the crop
        // shifts inward at full size, unless the snapshot itself is narrower.
        const auto crop = BrowserMagnifierLens::cropRect(c.pixels, c.canvas, c.center, 115, 190, 2.5);
        ASSERT_TRUE(crop) << c.name;
        EXPECT_EQ(*crop, c.expected) << c.name;
    }
    EXPECT_FALSE(BrowserMagnifierLens::cropRect({}, {800, 600}, {0, 0}, 115, 190, 2.5));
    EXPECT_FALSE(BrowserMagnifierLens::cropRect({800, 600}, {0, 600}, {0, 0}, 115, 190, 2.5));
}

TEST(BrowserMagnifierLens, CentreStaysHalfALensFromEveryEdge) {
    const QSizeF canvas(800, 600);
    EXPECT_EQ(BrowserMagnifierLens::clamped({0, 0}, canvas, 115, 190), QPointF(57.5, 95));
    // Half the lens is 57.5 by 95, so the far limits are 800 - 57.5 = 742.5 and 600 - 95 = 505.
    EXPECT_EQ(BrowserMagnifierLens::clamped({900, 700}, canvas, 115, 190), QPointF(742.5, 505));
    EXPECT_EQ(BrowserMagnifierLens::clamped({300, 200}, canvas, 115, 190), QPointF(300, 200));
    // A pane narrower than the lens holds the centre in its middle.
    EXPECT_EQ(BrowserMagnifierLens::clamped({0, 300}, QSizeF(80, 600), 115, 190), QPointF(40, 300));
}

TEST(BrowserMagnifierLens, RefreshesOnlyWhileShownAndAFailedGrabNeverStopsIt) {
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    BrowserWorkspaceModel model(store, defaults, false);
    FakeView view;   // answers no picture at first
    store.registerWebView("tab", &view);
    QWidget pane;
    pane.resize(800, 600);
    auto* lens = new BrowserMagnifierLens(model, "tab", &pane);
    lens->resize(pane.size());
    EXPECT_EQ(lens->toolTip(), "Drag the reel lens over the page");
    EXPECT_EQ(view.grabs, 0);
    pane.show();
    EXPECT_TRUE(lens->refreshing());
    EXPECT_EQ(lens->center(), QPointF(416, 288));
    EXPECT_FALSE(lens->hasSnapshot());
    view.image = QImage(800, 600, QImage::Format_ARGB32);
    // Earlier grabs got a null image; a picture arriving now shows that the refresh went on after
    // them.
    EXPECT_TRUE(nubo::test::waitFor([&] { return lens->hasSnapshot(); }, 2000));
    pane.hide();
    EXPECT_FALSE(lens->refreshing());
    const int grabs = view.grabs;
    // Waiting longer than one interval gives a refresh that was still running time to grab again.
    QTest::qWait(BrowserMagnifierLens::refreshMs + 100);
    EXPECT_EQ(view.grabs, grabs);
    // The view is destroyed before the store, so its registration ends while both exist.
    store.unregisterWebView("tab", &view);
}
