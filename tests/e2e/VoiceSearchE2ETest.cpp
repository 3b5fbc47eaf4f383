// Voice search in the real application: its audio input is pointed at a
// synthesised sentence (NUBO_TEST_AUDIO_WAV, tests only), the user clicks the
// voice search button, and the window switches to the section that was said.
#include "app/SidebarModel.h"
#include "app/sections/SectionRegistry.h"
#include "core/ProfileActivation.h"
#include "speech/support/SpokenWav.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"
#include "support/PickerWindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// The sidebar marks the current section with a light purple row on its dark
// gradient. Looking down a column right of the longest label and clear of the
// section list's scroll bar finds that row: its top and height.
struct Band {
    int top = 0;
    int height = 0;
    int centre() const { return top + height / 2; }
};

std::optional<Band> currentRow(quint64 window) {
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(WId(window)).toImage();
    const int x = SidebarModel::expandedWidth - 34;
    if (shot.isNull() || shot.width() <= x) return std::nullopt;
    // Runs of lit pixels down the column; short ones are text (the brand
    // tagline, the footer), the first tall one is the row.
    std::optional<Band> band;
    for (int y = 0; y <= shot.height(); ++y) {
        const bool lit = y < shot.height() && QColor(shot.pixel(x, y)).red() > 90;
        if (lit) {
            if (!band) band = Band{y, 0};
            band->height = y - band->top + 1;
        } else if (band) {
            if (band->height >= 16) return band;
            band.reset();
        }
    }
    return std::nullopt;
}

}  // namespace

TEST(VoiceSearchE2E, SayingASectionSwitchesTheWindowToIt) {
    QTemporaryDir folder;
    const QString wav = spokenWav(QStringLiteral("open settings"), folder.path());
    ASSERT_FALSE(wav.isEmpty()) << "espeak-ng or sox failed";
    qputenv("NUBO_TEST_AUDIO_WAV", wav.toUtf8());

    NuboApp app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
    ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
    // Tall enough that every section's row shows without scrolling.
    ASSERT_TRUE(xdotool({"windowsize", "--sync", QString::number(app.window()), "1100", "960"}));

    std::optional<Band> start;
    ASSERT_TRUE(waitUntil([&] { return (start = currentRow(app.window())).has_value(); }, 10000));

    const QSize size = PickerWindow::size(app.window());
    const int inset = 22 + 26;   // the floating inset and half the button
    ASSERT_TRUE(PickerWindow::click(app.window(), QPoint(size.width() - inset, size.height() - inset)));

    std::optional<Band> now;
    ASSERT_TRUE(waitUntil([&] {
        now = currentRow(app.window());
        return now && std::abs(now->centre() - start->centre()) > start->height;
    }, 20000)) << "the current section never changed";
    // Rows are equally tall, 2 pixels apart, in the registry's order.
    const int pitch = start->height + 2;
    const int row = (now->centre() - start->centre() + pitch / 2) / pitch;
    EXPECT_EQ(row, SectionRegistry::shared().names().indexOf("Settings") - SectionRegistry::shared().names().indexOf("Dashboard"));
}
