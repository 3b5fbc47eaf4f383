// The appearance chosen on the Settings page with the real application: the
// window turns dark at once and is still dark after a restart.
#include "app/SettingsPage.h"
#include "app/SidebarModel.h"
#include "core/ProfileActivation.h"
#include "platform/fake/FakeKeyTap.h"
#include "support/NuboApp.h"
#include "support/PickerWindow.h"
#include "support/TestApplication.h"
#include "trigger/NuboAppDelegate.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// Where the controls are, found by laying out the same window in this process
// at the same size: it shares the desktop's fonts and style with the application.
struct SettingsSpots {
    QPoint settingsRow;    // "Settings" in the sidebar, with its list scrolled to the end
    QPoint darkSegment;    // the top left corner of "Dark" on the Settings page
    QImage darkLook;       // how "Dark" looks, to find it should the page sit higher or lower
    QPoint background;     // bare workspace beside the Settings column
};

std::optional<SettingsSpots> layOutSettings() {
    // The application under test must not inherit this layout's data folder.
    const QByteArray dataDir = qgetenv("NUBO_DATA_DIR");
    std::optional<SettingsSpots> spots;
    {
        TestApplication t;
        auto& tap = static_cast<FakeKeyTap&>(*t.platform.keyTap);
        tap.ready = {.displayReachable = true, .recordAvailable = true, .xtestAvailable = true};
        t.app->delegate().applicationDidFinishLaunching();   // no keyboard sheet
        MainView& view = *t.view;
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(largeWindow);
        view.show();
        t.signIn();
        auto* rows = view.findChild<QScrollArea*>(QStringLiteral("sidebarRows"));
        QPushButton* row = nullptr;
        for (auto* b : view.findChildren<QPushButton*>(QStringLiteral("sectionRow")))
            if (b->accessibleName() == QStringLiteral("Settings")) row = b;
        if (rows && row) {
            rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
            t.app->navigation().choose(QStringLiteral("Settings"));
            QCoreApplication::processEvents();
            auto* page = t.page<SettingsPage>();
            QPushButton* dark = nullptr;
            for (auto* b : page ? page->findChildren<QPushButton*>(QStringLiteral("themeSegment")) : QList<QPushButton*>())
                if (b->text() == QStringLiteral("Dark")) dark = b;
            if (dark && dark->visibleRegion().boundingRect() == dark->rect()) {
                const QPoint darkCorner = dark->mapTo(&view, QPoint(0, 0));
                auto* box = page->findChild<QGroupBox*>();
                const int columnEnd = box->mapTo(&view, QPoint(box->width(), 0)).x();
                spots = SettingsSpots{row->mapTo(&view, row->rect().center()), darkCorner,
                                      dark->grab().toImage().convertToFormat(QImage::Format_RGB32),
                                      QPoint(columnEnd + 40, darkCorner.y())};
            }
        }
    }
    qputenv("NUBO_DATA_DIR", dataDir);
    return spots;
}

bool click(quint64 window, QPoint at) {
    return xdotool({"mousemove", "--window", QString::number(window), QString::number(at.x()), QString::number(at.y())}) &&
           xdotool({"click", "1"});
}

bool openSettings(const NuboApp& app, const SettingsSpots& spots) {
    const QPoint overList = spots.settingsRow - QPoint(0, 120);
    if (!xdotool({"mousemove", "--window", QString::number(app.window()), QString::number(overList.x()),
                  QString::number(overList.y())}))
        return false;
    for (int step = 0; step < 10; ++step) xdotool({"click", "5"});
    return click(app.window(), spots.settingsRow);
}

// The centre of where `look` is drawn in the application's window, searching
// up and down from its expected top left corner: the page's header may come out
// a little taller or shorter.
std::optional<QPoint> findOnScreen(quint64 window, const QImage& look, QPoint expected) {
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(WId(window)).toImage().convertToFormat(
        QImage::Format_RGB32);
    const int left = expected.x();
    for (int shift = 0; shift < 200; ++shift) {
        for (int top : {expected.y() + shift, expected.y() - shift}) {
            if (top < 0 || top + look.height() > shot.height()) continue;
            int differing = 0;
            for (int y = 0; y < look.height() && differing < 8; ++y)
                for (int x = 0; x < look.width() && differing < 8; x += 2)
                    if (qAbs(qGray(shot.pixel(left + x, top + y)) - qGray(look.pixel(x, y))) > 24) ++differing;
            if (differing < 8) return QPoint(left + look.width() / 2, top + look.height() / 2);
        }
    }
    return std::nullopt;
}

// The lightness of the application's window at `at`, as it is on screen.
int lightnessAt(quint64 window, QPoint at) {
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(WId(window), at.x(), at.y(), 1, 1).toImage();
    return shot.isNull() ? -1 : shot.pixelColor(0, 0).lightness();
}

bool startAt(NuboApp& app) {
    return app.start() &&
           xdotool({"windowsize", QString::number(app.window()), QString::number(largeWindow.width()),
                    QString::number(largeWindow.height())}) &&
           waitUntil([&] { return PickerWindow::size(app.window()) == largeWindow; }, 5000);
}

}  // namespace

TEST(SettingsThemeE2E, DarkRepaintsTheWindowAtOnceAndSurvivesARestart) {
    const std::optional<SettingsSpots> spots = layOutSettings();
    ASSERT_TRUE(spots) << "the Settings page does not show its Dark segment at " << largeWindow.width() << "x"
                       << largeWindow.height();

    NuboApp app;
    ASSERT_TRUE(startAt(app));
    ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
    ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
    QTest::qWait(nubo::test::scaledMs(500));
    NuboApp::key("Escape");   // the keyboard sheet, if it greets the first sign-in
    ASSERT_TRUE(app.focusWindow());
    ASSERT_TRUE(openSettings(app, *spots));
    EXPECT_TRUE(waitUntil([&] { return lightnessAt(app.window(), spots->background) > 200; }, 5000))
        << "light before: " << lightnessAt(app.window(), spots->background);

    // The page may still move once (the keyboard permission card goes when the
    // observer's first check passes): the segment counts where it stays put.
    std::optional<QPoint> dark;
    std::optional<QPoint> before;
    ASSERT_TRUE(waitUntil(
        [&] {
            before = dark;
            dark = findOnScreen(app.window(), spots->darkLook, spots->darkSegment);
            if (dark && before == dark) return true;
            QTest::qWait(nubo::test::scaledMs(1200));
            return false;
        },
        10000))
        << "no Dark segment on screen";
    ASSERT_TRUE(click(app.window(), *dark));
    EXPECT_TRUE(waitUntil([&] { return lightnessAt(app.window(), spots->background) < 60; }, 5000))
        << "dark after the click: " << lightnessAt(app.window(), spots->background);
    ASSERT_TRUE(waitUntil(
        [] {
            QFile file(NuboApp::defaultsFile());
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("\"nuboTheme\":{\"t\":\"string\",\"v\":\"Dark\"}");
        },
        5000));

    app.stop();
    NuboApp again;
    ASSERT_TRUE(startAt(again));
    ASSERT_TRUE(again.focusWindow());
    QTest::qWait(nubo::test::scaledMs(500));
    NuboApp::key("Escape");
    ASSERT_TRUE(openSettings(again, *spots));
    EXPECT_TRUE(waitUntil([&] { return lightnessAt(again.window(), spots->background) < 60; }, 5000))
        << "dark after the restart: " << lightnessAt(again.window(), spots->background);
}
