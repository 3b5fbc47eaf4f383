/*
 * Runs the screen crop from request to result, with a painted picture standing in for the real
 * screen and mouse and key events sent straight to the overlay. A request brings up the overlay a
 * little later, and a drag, a click or Escape on it ends the capture. The tests then compare the
 * finished signal, the notice, the attachment folder and the current section, which must agree on
 * whether a crop was saved. The overlay has to exist before events are sent, and the signal spy
 * has to be in place before the event that ends the capture.
 */
#include "app/CropOverlay.h"
#include "app/ScreenCrop.h"
#include "app/SidebarModel.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/support/FileSizeLimit.h"
#include "platform/fake/FakeKeyTap.h"
#include "platform/fake/FakePlatform.h"
#include "support/TestTime.h"
#include "trigger/TriggerContext.h"
#include "trigger/TriggerSession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace nubo {
namespace {

// The crop over a profile folder and a fixed picture of the screen.
struct ScreenCropTest : ::testing::Test {
    // Members are built in this order and destroyed in reverse: the session needs the tap, the
    // database needs the defaults and the folder, and the crop needs the state and the navigation.
    QTemporaryDir dir;
    Defaults defaults;
    FakeKeyTap tap;
    RecordingKeySender keys;
    FakeWorkspace workspace;
    MemoryPasteboard pasteboard;
    TriggerSession session{tap};
    DB db{defaults, dir.path(), DB::Loading::Blocking};
    TriggerContext state{TriggerContext::Services{defaults, tap, keys, workspace, pasteboard, session}};
    SidebarModel navigation{defaults};
    ScreenCrop crop{state, navigation};
    QPixmap screen{QSize(400, 300)};

    ScreenCropTest() {
        state.db = &db;
        db.activateProfile(QStringLiteral("ann"));
        QImage picture(400, 300, QImage::Format_RGB32);
        // Each pixel's colour tells its position, so (50, 50) is red 50, green 50, blue 90. Red
        // starts again at column 256, and the constant blue keeps every pixel from being black.
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, 90));
        screen = QPixmap::fromImage(picture);
        // The lambda reads the member when a capture runs, so a test can repaint the screen after
        // construction. The rectangle is as large as the picture, which makes one overlay point
        // one picture pixel.
        crop.setGrabber([this] { return ScreenCrop::Shot{screen, QRect(0, 0, 400, 300)}; });
    }
    // This body runs before the members are destroyed, so the crop can still be asked for its
    // overlay; deleting null does nothing.
    ~ScreenCropTest() override { delete crop.overlay(); }

    // Gives null when no overlay appears within the wait, so callers assert on the result before
    // using it.
    CropOverlay* startCrop() {
        crop.captureScreen();
        return nubo::test::waitFor([this] { return crop.overlay() != nullptr; }, 2000) ? crop.overlay() : nullptr;
    }
    QStringList crops() const {
        return QDir(state.attachmentFolder()).entryList({QStringLiteral("Nubo-crop-*.png")}, QDir::Files);
    }
};

TEST_F(ScreenCropTest, ADraggedRectangleIsSavedAndOpensTheStudio) {
    navigation.setSection(SidebarModel::browserSection);
    CropOverlay* overlay = startCrop();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(state.notice(), ScreenCrop::selectNotice);
    EXPECT_TRUE(crop.captureInProgress());

    QSignalSpy finished(&crop, &ScreenCrop::captureFinished);
    QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(250, 170));
    QTest::mouseMove(overlay, QPoint(120, 100));
    // The release point, not the last move at (120, 100), sets the second corner.
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(50, 50));   // dragged up and to the left
    ASSERT_TRUE(finished.wait(nubo::test::scaledMs(5000)));
    EXPECT_TRUE(finished.first().first().toBool());

    ASSERT_EQ(crops().size(), 1);
    const QString name = crops().first();
    // The prefix "Nubo-crop-" takes 10 characters, and a UUID without braces takes the next 36.
    const QString uuid = name.mid(10, 36);
    EXPECT_FALSE(QUuid(uuid).isNull());
    EXPECT_EQ(uuid, uuid.toUpper());
    const QImage saved(QDir(state.attachmentFolder()).filePath(name));
    // 250 - 50 = 200 wide and 170 - 50 = 120 high.
    EXPECT_EQ(saved.size(), QSize(200, 120));
    // The crop's first pixel is the top left of the rectangle, although the drag began at its
    // bottom right.
    EXPECT_EQ(saved.pixel(0, 0), screen.toImage().pixel(50, 50));
    EXPECT_EQ(crop.studioCapturePath(), QDir(state.attachmentFolder()).filePath(name));
    EXPECT_EQ(crop.studioCaptureTool(), "Media Resizer");
    EXPECT_EQ(navigation.section(), "Nubo Studio");
    EXPECT_EQ(state.notice(), "Crop loaded in Media Resizer. Nubo will stay in the background.");
    EXPECT_FALSE(crop.captureInProgress());
}

TEST_F(ScreenCropTest, EscapeAClickOrABlackScreenSavesNothing) {
    const auto cancel = [](CropOverlay* overlay) { QTest::keyClick(overlay, Qt::Key_Escape); };
    const auto click = [](CropOverlay* overlay) {
        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(30, 30));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(30, 30));
    };
    // Both endings run on the same crop, so the second pass also shows that a canceled capture
    // leaves it ready for another.
    for (const std::function<void(CropOverlay*)>& end : {std::function<void(CropOverlay*)>(cancel), std::function<void(CropOverlay*)>(click)}) {
        CropOverlay* overlay = startCrop();
        ASSERT_NE(overlay, nullptr);
        QSignalSpy finished(&crop, &ScreenCrop::captureFinished);
        end(overlay);
        // The signal may come during the event itself, and waiting alone would miss it, so the
        // count is looked at first.
        ASSERT_TRUE(finished.count() == 1 || finished.wait(nubo::test::scaledMs(2000)));
        EXPECT_EQ(state.notice(), ScreenCrop::canceledNotice);
        EXPECT_FALSE(crop.captureInProgress());
    }

    screen.fill(Qt::black);
    QSignalSpy finished(&crop, &ScreenCrop::captureFinished);
    crop.captureScreen();
    ASSERT_TRUE(finished.wait(nubo::test::scaledMs(2000)));
    EXPECT_EQ(crop.overlay(), nullptr);
    EXPECT_EQ(state.notice(), ScreenCrop::blackNotice);
    // Covers all three attempts, since they share one attachment folder.
    EXPECT_TRUE(crops().isEmpty());
    EXPECT_EQ(navigation.section(), SidebarModel::dashboardSection);
}

TEST_F(ScreenCropTest, AFolderThatCannotBeMadeIsReported) {
    // A file where the attachment folder belongs.
    QDir(state.attachmentFolder()).removeRecursively();
    QFile blocker(state.attachmentFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Selecting still works here; the blocked folder shows only when the crop is saved.
    CropOverlay* overlay = startCrop();
    ASSERT_NE(overlay, nullptr);
    QSignalSpy finished(&crop, &ScreenCrop::captureFinished);
    QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(60, 40));
    ASSERT_TRUE(finished.wait(nubo::test::scaledMs(5000)));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(state.notice(), "Could not save the crop: " + state.attachmentFolder() + ": " + qt_error_string(EEXIST) + ".");
    EXPECT_FALSE(crop.captureInProgress());
    EXPECT_EQ(navigation.section(), SidebarModel::dashboardSection);
}

// A small crop used to sit in a buffer whose failed flush went unreported:
// an empty PNG was opened in the studio as if it had been saved.
TEST_F(ScreenCropTest, AFullDiskIsReportedAndLeavesNoFile) {
    CropOverlay* overlay = startCrop();
    ASSERT_NE(overlay, nullptr);
    QSignalSpy finished(&crop, &ScreenCrop::captureFinished);
    {
        // The wait stays inside this block because the result arrives from the event loop after
        // the release, and the limit must still hold then.
        test::FileSizeLimit full(0);
        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(60, 40));
        ASSERT_TRUE(finished.wait(nubo::test::scaledMs(5000)));
    }
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(state.notice(), "Could not save the crop: " + qt_error_string(EFBIG));
    // Lists hidden files and any name, unlike crops(), so a leftover partial file under another
    // name would show too.
    EXPECT_TRUE(QDir(state.attachmentFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(navigation.section(), SidebarModel::dashboardSection);
}

TEST_F(ScreenCropTest, ASecondRequestWhileSelectingChangesNothing) {
    CropOverlay* overlay = startCrop();
    ASSERT_NE(overlay, nullptr);
    // Replaces the selection notice, so a second request that set it again would be noticed.
    state.setNotice(QStringLiteral("kept"));
    crop.captureScreen();
    // Twice the grab delay gives a wrongly scheduled second grab time to happen before the checks.
    QTest::qWait(ScreenCrop::grabDelayMs * 2);
    EXPECT_EQ(crop.overlay(), overlay);
    EXPECT_EQ(state.notice(), "kept");
}

TEST(ScreenCropPicture, OnlyAnAllBlackPictureCountsAsBlack) {
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(Qt::black);
    EXPECT_TRUE(ScreenCrop::isBlack(image));
    // The last pixel with the smallest step of blue: a check that samples pixels or tolerates
    // near-black would fail here.
    image.setPixel(29, 19, qRgb(0, 0, 1));
    EXPECT_FALSE(ScreenCrop::isBlack(image));
}

}  // namespace
}  // namespace nubo
