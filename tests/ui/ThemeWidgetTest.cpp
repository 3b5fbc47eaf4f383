/*
 * Checks how a theme is chosen from the stored setting and the desktop's answers, whether its
 * colours stay readable in both appearances, and how a switch reaches widgets that already exist.
 * The first tests work on Theme values and the palettes made from them; the later ones go through
 * real widgets, where Theme::of reads the appearance back from the palette. The last test changes
 * the theme of the whole application, so it sets light first to have a known start before it
 * switches.
 */
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

using namespace nubo;
using Role = Theme::Role;

TEST(Theme, TheStoredChoiceWinsAndSystemAsksThePortalThenGnomeThenLight) {
    constexpr auto none = std::nullopt;
    // An empty `portal` means that no portal answered, which is different from 0, an answer
    // without a preference. In the rows, 1 asks for dark and 2 for light.
    struct Case {
        const char* stored;
        std::optional<uint> portal;
        const char* gnome;
        Appearance expected;
    };
    const Case cases[] = {
        // "Light" and "Dark" ignore whatever the desktop says.
        {"Light", 1u, "prefer-dark", Appearance::Light},
        {"Dark", 2u, "prefer-light", Appearance::Dark},
        // The portal decides when it has a preference...
        {"System", 1u, "prefer-light", Appearance::Dark},
        {"System", 2u, "prefer-dark", Appearance::Light},
        // ...GNOME's setting when the portal has none or is missing...
        {"System", 0u, "prefer-dark", Appearance::Dark},
        {"System", none, "prefer-dark", Appearance::Dark},
        {"System", none, "prefer-light", Appearance::Light},
        // ...and light when nobody answers.
        {"System", none, "", Appearance::Light},
        {"System", none, "default", Appearance::Light},
        {"System", 7u, "", Appearance::Light},
        // Any other stored text follows the desktop like "System".
        {"Follow macOS", 1u, "", Appearance::Dark},
        {"dark", none, "prefer-dark", Appearance::Dark},
        {"", none, "", Appearance::Light},
    };
    for (const Case& c : cases) {
        const DesktopScheme desktop{c.portal, QString::fromLatin1(c.gnome)};
        // Names the row in a failure message, with "-" for a missing portal, for example "System /
        // - / prefer-dark".
        const std::string name = std::string(c.stored) + " / " + (c.portal ? std::to_string(*c.portal) : "-") + " / " +
                                 c.gnome;
        EXPECT_EQ(resolvedAppearance(QString::fromLatin1(c.stored), desktop), c.expected) << name;
        // The theme built straight from the setting must agree with the bare decision above, so
        // the two ways in cannot drift apart.
        const Theme theme = Theme::forSetting(QString::fromLatin1(c.stored), desktop);
        EXPECT_EQ(theme.isDark(), c.expected == Appearance::Dark) << name;
        // The palette says the same as the theme, and carries the accent.
        const QPalette window = theme.windowPalette();
        // QColor's lightness runs from 0 to 255, so 128 splits dark from light. Comparing two
        // booleans checks both directions: a light theme with a dark window fails as well.
        EXPECT_EQ(window.color(QPalette::Window).lightness() < 128, theme.isDark()) << name;
        EXPECT_EQ(window.color(QPalette::Highlight), theme.color(Role::Accent)) << name;
    }
}

TEST(Theme, DarkWorkspaceAndTextStayReadable) {
    const Theme light = Theme::forAppearance(Appearance::Light);
    const Theme dark = Theme::forAppearance(Appearance::Dark);
    EXPECT_GT(light.color(Role::WorkspaceBackground).lightness(), 200);
    EXPECT_LT(dark.color(Role::WorkspaceBackground).lightness(), 60);
    // The distance is absolute so that one check serves both themes. On a background of lightness
    // 250 text must be darker than 160; on one of 40 it must be lighter than 130.
    for (const Theme* theme : {&light, &dark}) {
        const int behindPages = theme->color(Role::WorkspaceBackground).lightness();
        const int behindPicker = theme->color(Role::PickerBackgroundMiddle).lightness();
        for (const Role text : {Role::Text, Role::SecondaryText})
            EXPECT_GT(qAbs(theme->color(text).lightness() - behindPages), 90);
        // The floating picker follows the theme: its codes and names stand out from its fill.
        for (const Role text : {Role::PickerText, Role::PickerName})
            EXPECT_GT(qAbs(theme->color(text).lightness() - behindPicker), 90);
        const QPalette palette = theme->windowPalette();
        // The palette's own pairs, words on a window here and words in an input field's base
        // below, are held to a wider gap than the roles above.
        EXPECT_GT(qAbs(palette.color(QPalette::WindowText).lightness() - palette.color(QPalette::Window).lightness()),
                  150);
        EXPECT_GT(qAbs(palette.color(QPalette::Text).lightness() - palette.color(QPalette::Base).lightness()), 150);
    }
    EXPECT_EQ(light.color(Role::Brand), dark.color(Role::Brand));   // the brand does not change
}

// Every role pair that puts words on a fill, as the accessibility guidelines
// measure them, in both themes. A see-through fill is read where it lies, on
// the workspace.
TEST(Theme, WordsReadOnTheirFillsInBothThemes) {
    struct Pair {
        Role text;
        Role fill;
    };
    // A role that puts words on a new fill needs a row here to be measured. Gradients are listed
    // by their separate stops, since words can lie over any part of them.
    const Pair pairs[] = {
        {Role::OnAccent, Role::Brand},
        {Role::OnAccent, Role::Accent},
        {Role::OnAccent, Role::AccentFill},
        {Role::OnAccent, Role::SuccessFill},
        {Role::NoticeText, Role::NoticeBackground},
        {Role::ChromeText, Role::ChromeTop},
        {Role::ChromeText, Role::ChromeMiddle},
        {Role::ChromeText, Role::ChromeBottom},
        {Role::ChromeText, Role::HeaderStart},
        {Role::ChromeText, Role::HeaderMiddle},
        {Role::ChromeText, Role::HeaderEnd},
        {Role::OnAccent, Role::HeroStart},
        {Role::OnAccent, Role::HeroEnd},
        {Role::Text, Role::Panel},
        {Role::Text, Role::WorkspaceBackground},
        {Role::SecondaryText, Role::Panel},
        {Role::SecondaryText, Role::WorkspaceBackground},
        {Role::BrandInk, Role::Panel},
        {Role::BrandInk, Role::WorkspaceBackground},
        {Role::WarningText, Role::Panel},
        {Role::SuccessText, Role::Panel},
        {Role::PickerText, Role::PickerBackgroundStart},
        {Role::PickerText, Role::PickerBackgroundMiddle},
        {Role::PickerText, Role::PickerBackgroundEnd},
        {Role::PickerName, Role::PickerBackgroundMiddle},
    };
    // Ordinary alpha blending: black at alpha 0.5 over white gives 0.5 in each channel, and an
    // opaque `top` comes back unchanged. The result is opaque and the alpha of `ground` is not
    // read, so the ground has to be an opaque colour.
    const auto over = [](const QColor& top, const QColor& ground) {
        const float a = top.alphaF();
        return QColor::fromRgbF(top.redF() * a + ground.redF() * (1 - a), top.greenF() * a + ground.greenF() * (1 - a),
                                top.blueF() * a + ground.blueF() * (1 - a));
    };
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        const Theme theme = Theme::forAppearance(appearance);
        for (const Pair& pair : pairs) {
            // Every fill goes through the blend, because contrast measured on the raw colour of a
            // see-through fill would ignore what shines through it.
            const QColor fill = over(theme.color(pair.fill), theme.color(Role::WorkspaceBackground));
            // 4.5 to 1 is the WCAG AA minimum for text of normal size. The message gives roles as
            // their enum numbers, counted in the order of Theme::Role.
            EXPECT_GE(Theme::contrast(theme.color(pair.text), fill), 4.5)
                << (theme.isDark() ? "dark" : "light") << ": role " << int(pair.text) << " on role " << int(pair.fill);
        }
    }
}

TEST(Theme, WidgetsReadTheirThemeFromTheirPalette) {
    QWidget window;
    window.setPalette(Theme::forAppearance(Appearance::Dark).windowPalette());
    // The child has no palette of its own, so Qt hands it the window's. The same child is asked
    // again after the window's palette changes, so an answer remembered from the first call would
    // fail.
    QWidget child(&window);
    EXPECT_TRUE(Theme::of(&child).isDark());
    window.setPalette(Theme::forAppearance(Appearance::Light).windowPalette());
    EXPECT_FALSE(Theme::of(&child).isDark());
    EXPECT_FALSE(Theme::light().isDark());
    // CSS wants alpha as a fraction while QColor holds it as 0 to 255: 51 / 255 = 0.2.
    EXPECT_EQ(Theme::css(QColor(10, 20, 30, 51)), "rgba(10, 20, 30, 0.2)");
}

// Qt keeps the palette a style sheet was polished with: a switch must reach the
// labels with a sheet of their own or under one, and every view that follows
// the theme, at once and without reopening anything.
TEST(Theme, ASwitchReachesStyledWidgetsAndFollowersAtOnce) {
    const Theme light = Theme::forAppearance(Appearance::Light);
    const Theme dark = Theme::forAppearance(Appearance::Dark);
    // Other tests in the process may have left another theme behind; the first entry in `seen`
    // depends on starting from light.
    applyThemeToApplication(light);
    QWidget window;
    auto* styled = new QWidget(&window);
    styled->setObjectName(QStringLiteral("styled"));
    styled->setStyleSheet(QStringLiteral("#styled { border-radius: 4px; }"));
    // Two separate cases: this label has no sheet but sits below a widget with one, while the next
    // carries a sheet itself. Neither sheet sets a colour, so the text colour has to come from the
    // palette.
    auto* under = new QLabel(QStringLiteral("under a sheet"), styled);
    auto* own = new QLabel(QStringLiteral("own sheet"), &window);
    own->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(styled);
    layout->addWidget(own);
    QStringList seen;
    auto* follower = new QLabel(&window);
    // The callback keeps a reference to `seen`, which must outlive the subscription. It is called
    // for the current theme too, not just for later changes, which is where the "light" entry
    // comes from.
    followTheme(follower, [&seen](const Theme& theme) { seen << (theme.isDark() ? "dark" : "light"); });
    window.show();
    // Lets the widgets be shown and polished with the light palette first; without that there
    // would be no old palette for the switch to replace.
    QCoreApplication::processEvents();

    // No events are processed between this call and the checks, so the new palette and the
    // callback must arrive before it returns. Exactly one call per theme is expected: a repeated
    // one would lengthen `seen`.
    applyThemeToApplication(dark);
    const QColor text = dark.windowPalette().color(QPalette::WindowText);
    EXPECT_EQ(under->palette().color(QPalette::WindowText), text);
    EXPECT_EQ(own->palette().color(QPalette::WindowText), text);
    EXPECT_EQ(seen, (QStringList{"light", "dark"}));

    // Deleting the widget has to end its subscription. If the callback still ran, the next switch
    // would append a third entry.
    delete follower;
    applyThemeToApplication(light);
    EXPECT_EQ(seen.size(), 2) << "a view that is gone is not called";
    EXPECT_EQ(own->palette().color(QPalette::WindowText), light.windowPalette().color(QPalette::WindowText));
}
