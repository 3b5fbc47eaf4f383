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
// gradient. Looking down a column near the sidebar's right edge, where no
// label reaches, finds that row: its top and height.
struct Band {
    int top = 0;
    int height = 0;
    int centre() const { return top + height / 2; }
};

std::optional<Band> currentRow(quint64 window) {
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(WId(window)).toImage();
    const int x = SidebarModel::expandedWidth - 26;
    if (shot.isNull() || shot.width() <= x) return std::nullopt;
    std::optional<Band> band;
    for (int y = 0; y < shot.height(); ++y) {
        const bool lit = QColor(shot.pixel(x, y)).red() > 90;
        if (lit && !band) band = Band{y, 0};
        if (lit && band) band->height = y - band->top + 1;
        if (!lit && band && band->height > 0 && y > band->top + band->height) break;
    }
    if (band && band->height < 16) return std::nullopt;   // a stray pixel, not a row
    return band;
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
    // Rows are equally tall, 4 pixels apart, in the registry's order.
    const int pitch = start->height + 4;
    const int row = (now->centre() - start->centre() + pitch / 2) / pitch;
    EXPECT_EQ(row, SectionRegistry::shared().names().indexOf("Settings") - SectionRegistry::shared().names().indexOf("Dashboard"));
}
