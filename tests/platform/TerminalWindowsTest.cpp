/*
 * Runs pairs of window class and instance names through isTerminalWindowClass and compares each
 * answer with the table.
 */
#include "platform/x11/TerminalWindows.h"

#include <gtest/gtest.h>

using namespace nubo;

// Either name may be empty: "kitty" with no instance and "Alacritty" with no class are both
// terminals. With both empty there is nothing to match, and the answer is false.
struct WindowClassCase {
    const char* wmClass;
    const char* wmInstance;
    bool terminal;
};

TEST(TerminalWindows, TellsTerminalEmulatorsByEitherPartOfTheirClass) {
    const WindowClassCase cases[] = {
        {"XTerm", "xterm", true},
        {"Gnome-terminal", "gnome-terminal-server", true},
        {"konsole", "konsole", true},
        {"URxvt", "urxvt", true},
        {"st-256color", "st-256color", true},
        {"org.wezfurlong.wezterm", "org.wezfurlong.wezterm", true},
        {"foot", "foot", true},
        {"kitty", "", true},
        {"", "Alacritty", true},
        {"Xfce4-terminal", "xfce4-terminal", true},
        {"firefox", "Navigator", false},
        {"steam", "steam", false},          // whole names only, not prefixes
        {"Gedit", "gedit", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isTerminalWindowClass(c.wmClass, c.wmInstance), c.terminal) << c.wmClass << " / " << c.wmInstance;
}
