// Moving the real application's picker under a real window manager: a quick
// click on its search bar starts no move (a move started after the release
// would hold the keyboard until Escape), and a drag on its background moves
// it and ends with the release.
#include "core/ProfileActivation.h"
#include "picker/FloatingPickerView.h"
#include "picker/PickerSearch.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"
#include "support/PickerWindow.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

struct PickerDragE2E : ::testing::Test {
    NuboApp app;
    DesktopTarget target{QStringLiteral("Drag target")};

    void SetUp() override {
        ASSERT_TRUE(NuboApp::seedShortcuts("ann", {Clip{.key = "/ty", .name = "Thanks", .text = "Thank you"}}));
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
        ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
        ASSERT_TRUE(target.start());
        ASSERT_TRUE(target.focus());
        ASSERT_TRUE(NuboApp::type("\\"));
        ASSERT_TRUE(PickerWindow::waitShown());
        picker = PickerWindow::shown();
    }

    // The centre of a label of the popup, in the window's coordinates: the
    // same view laid out here at the window's size, never shown.
    static QPoint centreOf(const char* label, QSize windowSize) {
        OffscreenPicker picker(windowSize);
        const auto* found = picker.view().findChild<QLabel*>(QString::fromLatin1(label));
        return found ? picker.centreOf(found) : QPoint();
    }

    static QPoint position(quint64 window) {
        QString out;
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)}, &out);
        QPoint at;
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("X="))) at.setX(line.mid(2).toInt());
            if (line.startsWith(QLatin1String("Y="))) at.setY(line.mid(2).toInt());
        }
        return at;
    }

    static bool pointAt(quint64 window, QPoint at) {
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                        QString::number(at.x()), QString::number(at.y())});
    }

    quint64 picker = 0;
};

}  // namespace

TEST_F(PickerDragE2E, AQuickClickOnTheSearchBarLeavesTheKeyboardWithTheApplication) {
    const QPoint before = position(picker);
    const QPoint bar = centreOf("queryLabel", PickerWindow::size(picker));
    ASSERT_FALSE(bar.isNull());
    ASSERT_TRUE(pointAt(picker, bar));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    QTest::qWait(nubo::test::scaledMs(300));

    ASSERT_TRUE(NuboApp::type("ty"));
    EXPECT_TRUE(target.waitForText("\\ty")) << target.text().toStdString();
    EXPECT_EQ(position(picker), before);
}

TEST_F(PickerDragE2E, ADragOnTheBackgroundMovesThePickerUntilTheRelease) {
    const QPoint before = position(picker);
    const QPoint title = centreOf("titleLabel", PickerWindow::size(picker));
    ASSERT_FALSE(title.isNull());
    ASSERT_TRUE(pointAt(picker, title));
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    for (int step = 1; step <= 4; ++step) {
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("15"),
                             QStringLiteral("10")}));
        QTest::qWait(nubo::test::scaledMs(50));
    }
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntil([&] { return position(picker) == before + QPoint(60, 40); }, 3000))
        << position(picker).x() << "," << position(picker).y();

    // Released: the pointer moves alone and the keys reach the application.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("30"),
                         QStringLiteral("30")}));
    QTest::qWait(nubo::test::scaledMs(200));
    EXPECT_EQ(position(picker), before + QPoint(60, 40));
    ASSERT_TRUE(NuboApp::type("ty"));
    EXPECT_TRUE(target.waitForText("\\ty")) << target.text().toStdString();
}
