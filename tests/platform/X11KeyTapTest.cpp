/*
 * Checks what the key tap reports when no X display can be reached, and how a window's class,
 * instance and title become a name to show.
 */
#include "platform/x11/X11KeyTap.h"
#include "platform/x11/X11Workspace.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {
// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    // The old state is read in the initialisers, before the body overwrites it. An unset variable
    // and an empty one both leave m_old empty; only m_had lets the destructor tell them apart.
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)),
        m_old(qgetenv(name)) { qputenv(name, value); }
    ~ScopedEnv() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }
private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};
}  // namespace

TEST(X11KeyTap, WithoutADisplayNothingIsTrustedAndAWaylandSessionIsNamed) {
    ScopedEnv display("DISPLAY", "");
    ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    X11KeyTap tap;
    const KeyboardReadiness r = tap.readiness();
    EXPECT_FALSE(r.displayReachable);
    EXPECT_TRUE(r.waylandWithoutX);
    EXPECT_FALSE(r.trusted());
    ASSERT_EQ(r.missing().size(), 1);
    EXPECT_TRUE(r.missing().first().contains("Wayland"));
    EXPECT_FALSE(tap.install());
    EXPECT_FALSE(tap.isInstalled());
    tap.setGrabsActive(true);   // nothing to grab on; must not crash
    EXPECT_FALSE(tap.grabsActive());
}

TEST(X11Workspace, ReadableNamesComeFromTheWindowClass) {
    struct Case { const char* wmClass; const char* instance; const char* title; const char* name; };
    // The class comes first, then the instance, then the title. A dotted class gives its last
    // part, "org.gnome.Nautilus" becoming "Nautilus", and a small first letter is raised.
    const Case cases[] = {
        {"Gnome-terminal", "gnome-terminal-server", "~", "Gnome-terminal"},
        {"org.gnome.Nautilus", "org.gnome.Nautilus", "Home", "Nautilus"},
        {"firefox", "Navigator", "Page", "Firefox"},
        {"", "xeyes", "", "Xeyes"},
        {"", "", "Untitled", "Untitled"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(X11Workspace::readableAppName(c.wmClass, c.instance, c.title), QString(c.name)) << c.wmClass;
}
