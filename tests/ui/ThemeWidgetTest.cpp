#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

using namespace nubo;
using Role = Theme::Role;

namespace {

QPalette darkDesktop() {
    QPalette palette(QColor(0x30, 0x30, 0x30), QColor(0x20, 0x22, 0x24));
    palette.setColor(QPalette::Text, Qt::white);
    return palette;
}

}  // namespace

TEST(Theme, FollowsTheSettingAndTheDesktopOtherwise) {
    struct Case {
        const char* setting;
        QPalette desktop;
        bool dark;
        bool desktopWindow;   // the window keeps the desktop's own colours
    };
    const Case cases[] = {
        {"Light", darkDesktop(), false, false},         {"Dark", QApplication::palette(), true, false},
        {"Follow macOS", darkDesktop(), true, true},    {"Follow macOS", QApplication::palette(), false, true},
        {"dark", QApplication::palette(), false, true},
    };
    for (const Case& c : cases) {
        const Theme theme = Theme::forSetting(QString::fromLatin1(c.setting), c.desktop);
        EXPECT_EQ(theme.isDark(), c.dark) << c.setting;
        const QPalette window = theme.windowPalette();
        EXPECT_EQ(window.color(QPalette::Window) == c.desktop.color(QPalette::Window), c.desktopWindow) << c.setting;
        // The window is tinted with the accent in every appearance.
        EXPECT_EQ(window.color(QPalette::Highlight), theme.color(Role::Accent)) << c.setting;
        EXPECT_EQ(window.color(QPalette::Link), theme.color(Role::Accent)) << c.setting;
    }
}

TEST(Theme, DarkWorkspaceAndTextStayReadable) {
    const Theme light = Theme::forSetting(QStringLiteral("Light"), QApplication::palette());
    const Theme dark = Theme::forSetting(QStringLiteral("Follow macOS"), darkDesktop());
    // The pale lavender workspace would leave a dark window's light text unreadable.
    EXPECT_GT(light.color(Role::WorkspaceBackground).lightness(), 200);
    EXPECT_EQ(dark.color(Role::WorkspaceBackground), darkDesktop().color(QPalette::Window));
    for (const Role text : {Role::Text, Role::SecondaryText}) {
        EXPECT_GT(qAbs(light.color(text).lightness() - light.color(Role::WorkspaceBackground).lightness()), 100);
        EXPECT_GT(qAbs(dark.color(text).lightness() - dark.color(Role::WorkspaceBackground).lightness()), 90);
    }
    EXPECT_EQ(light.color(Role::Brand), dark.color(Role::Brand));   // the brand does not change
}

TEST(Theme, WidgetsReadTheirThemeFromTheirPalette) {
    QWidget window;
    window.setPalette(Theme::forSetting(QStringLiteral("Dark"), QApplication::palette()).windowPalette());
    QWidget child(&window);
    EXPECT_TRUE(Theme::of(&child).isDark());
    window.setPalette(Theme::forSetting(QStringLiteral("Light"), QApplication::palette()).windowPalette());
    EXPECT_FALSE(Theme::of(&child).isDark());
    EXPECT_FALSE(Theme::light().isDark());
    EXPECT_EQ(Theme::css(QColor(10, 20, 30, 51)), "rgba(10, 20, 30, 0.2)");
}
