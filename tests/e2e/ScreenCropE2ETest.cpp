// The screen crop in the real application: the picker's "Select area" hides
// the picker, the screen's picture covers the desktop, and a drag of 200 by
// 120 pixels is saved in the profile's attachments at exactly that size.
#include "core/ProfileActivation.h"
#include "picker/FloatingPickerView.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"
#include "support/PickerWindow.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// File names only, without the folder. A folder that does not exist gives an empty list too, so a
// profile that never saved a crop needs no special case.
QStringList crops(const QString& slug) {
    return QDir(NuboApp::dataFolder() + "/Profiles/" + slug + "/Attachments")
        .entryList({QStringLiteral("Nubo-crop-*.png")}, QDir::Files);
}

bool mouse(const QStringList& args) { return xdotool(args); }

// Polls for up to 5000 until no visible window carries the overlay's title; a window id of 0 means
// none was found.
bool overlayGone() {
    return waitUntil([] { return findWindowByTitle(QStringLiteral("Nubo crop"), 200, true) == 0; }, 5000);
}

// A signed-in application whose picker's "Select area" was just clicked, the
// screen's picture on display.
class ScreenCropE2E : public ::testing::Test {
protected:
    // The assertions in here only return from this helper, so a test has to wrap the call in
    // ASSERT_NO_FATAL_FAILURE or it would go on without an overlay.
    void selectArea(const char* user) {
        slug = wexaProfileSlug(user);
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.registerAccount(user, "correct horse"));
        ASSERT_TRUE(NuboApp::waitForProfile(slug));
        ASSERT_TRUE(target.start());
        ASSERT_TRUE(target.focus());
        ASSERT_TRUE(NuboApp::type("\\"));
        ASSERT_TRUE(PickerWindow::waitShown());
        const quint64 picker = PickerWindow::shown();
        QTest::qWait(nubo::test::scaledMs(500));
        const QPoint button = selectAreaButton(PickerWindow::size(picker));
        ASSERT_FALSE(button.isNull());
        ASSERT_TRUE(PickerWindow::click(picker, button));
        ASSERT_TRUE(PickerWindow::waitGone()) << "the picker leaves before the screen is taken";
        ASSERT_NE(findWindowByTitle(QStringLiteral("Nubo crop"), 8000, /*onlyVisible=*/true), 0u) << "no crop overlay";
        QTest::qWait(nubo::test::scaledMs(300));
    }

    NuboApp app;
    DesktopTarget target{QStringLiteral("Crop target")};
    // Set first thing in selectArea; crops() needs it to find the signed-in user's folder.
    QString slug;
};

}  // namespace

TEST_F(ScreenCropE2E, ADragFromThePickersSelectAreaSavesThatRectangle) {
    ASSERT_NO_FATAL_FAILURE(selectArea("ann"));
    // Without --window the coordinates are the screen's own. Pressing at (300, 200) and releasing
    // at (500, 320) spans 500 - 300 = 200 by 320 - 200 = 120 pixels; the stop at (420, 270) must
    // not affect the result.
    ASSERT_TRUE(mouse({"mousemove", "300", "200"}) && mouse({"mousedown", "1"}));
    ASSERT_TRUE(mouse({"mousemove", "420", "270"}) && mouse({"mousemove", "500", "320"}));
    ASSERT_TRUE(mouse({"mouseup", "1"}));

    ASSERT_TRUE(waitUntil([&] { return crops(slug).size() == 1; }, 8000)) << "no crop was saved";
    const QString name = crops(slug).first();
    const QImage saved(NuboApp::dataFolder() + "/Profiles/" + slug + "/Attachments/" + name);
    EXPECT_EQ(saved.size(), QSize(200, 120));
    // The name filter already fixes both ends, so the length checks the middle: 10 + 36 + 4 = 50
    // characters, the last 4 being ".png".
    EXPECT_EQ(name.size(), QStringLiteral("Nubo-crop-").size() + 36 + 4);
    EXPECT_TRUE(overlayGone());
}

TEST_F(ScreenCropE2E, EscapeCancelsTheCropAndSavesNothing) {
    ASSERT_NO_FATAL_FAILURE(selectArea("bea"));
    ASSERT_TRUE(NuboApp::key("Escape"));
    EXPECT_TRUE(overlayGone());
    // Read after the wait for the overlay to go, so a crop saved while it was closing would be
    // counted.
    EXPECT_TRUE(crops(slug).isEmpty());
}
