/*
 * Supplies the window's colours as light and dark pairs and the QPalette that goes with them. A
 * stored setting and the desktop's answer are first reduced to Light or Dark, and that choice
 * builds a Theme holding a flag and a palette. Colour lookups then need only the flag, which picks
 * one side of a pair. A widget's theme can also be recovered from the lightness of its palette's
 * Window colour, so that colour carries the appearance from an applied palette back into a Theme.
 * The contrast and style-sheet helpers work on plain colours and need no Theme.
 */
#include "ui/Theme.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace nubo {

namespace {

// Channels and alpha run from 0 to 1. The casts are explicit because fromRgbF takes floats in Qt
// 6.
QColor rgb(double r, double g, double b, double a = 1.0) {
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

struct Pair {
    QColor light;
    QColor dark;
};

// Both sides are built on each call and the caller picks one. Roles that look the same in both
// appearances repeat their colour, so callers need no special case.
Pair pairFor(Theme::Role role) {
    using Role = Theme::Role;
    // There is no default label, so a compiler's switch warning can point at a role added to the
    // enum without colours here.
    switch (role) {
    case Role::Brand: return {rgb(0.39, 0.12, 0.78), rgb(0.39, 0.12, 0.78)};
    // The brand purple is too dark to read on the dark workspace.
    case Role::BrandInk: return {rgb(0.39, 0.12, 0.78), QColor(0xb1, 0x8c, 0xff)};
    case Role::Accent: return {rgb(0.57, 0.16, 0.95), rgb(0.57, 0.16, 0.95)};
    case Role::OnAccent: return {Qt::white, Qt::white};
    // The dark theme's named purple is a light ink for dark grounds; white on
    // it would not read, so a filled purple stays the deeper one in both.
    case Role::AccentFill: return {QColor(142, 61, 192), QColor(142, 61, 192)};
    case Role::WorkspaceBackground: return {rgb(0.97, 0.95, 1.0), QColor(0x1c, 0x1c, 0x1e)};
    case Role::Panel: return {Qt::white, QColor(0x2c, 0x2c, 0x2e)};
    case Role::Text: return {QColor(0x1c, 0x1c, 0x1e), QColor(0xf2, 0xf2, 0xf7)};
    case Role::SecondaryText: return {QColor(94, 94, 99), QColor(160, 160, 166)};
    // Translucent, so the line tints whatever lies beneath it: black at 26/255 (about 10%) in
    // light, white at 36/255 (about 14%) in dark.
    case Role::Separator: return {QColor(0, 0, 0, 26), QColor(255, 255, 255, 36)};
    case Role::Selection: return {QColor(0, 122, 255), QColor(10, 132, 255)};
    case Role::Danger: return {QColor(255, 59, 48), QColor(255, 69, 58)};
    case Role::Warning: return {QColor(255, 149, 0), QColor(255, 159, 10)};
    case Role::WarningText: return {QColor(0xa3, 0x47, 0x00), QColor(255, 159, 10)};
    case Role::Success: return {QColor(52, 199, 89), QColor(48, 209, 88)};
    case Role::SuccessText: return {QColor(0x1d, 0x75, 0x35), QColor(48, 209, 88)};
    // The bright green of done marks is too light under white words.
    case Role::SuccessFill: return {QColor(30, 128, 56), QColor(30, 128, 56)};
    case Role::NoticeBackground: return {QColor(0, 0, 0, 217), QColor(0, 0, 0, 217)};
    case Role::NoticeText: return {Qt::white, Qt::white};
    // The chrome keeps its deep purple in both appearances.
    case Role::ChromeTop: return {rgb(0.13, 0.05, 0.30), rgb(0.13, 0.05, 0.30)};
    case Role::ChromeMiddle: return {rgb(0.19, 0.06, 0.42), rgb(0.19, 0.06, 0.42)};
    case Role::ChromeBottom: return {rgb(0.10, 0.09, 0.34), rgb(0.10, 0.09, 0.34)};
    case Role::HeaderStart: return {rgb(0.15, 0.04, 0.35), rgb(0.15, 0.04, 0.35)};
    case Role::HeaderMiddle: return {rgb(0.38, 0.08, 0.70), rgb(0.38, 0.08, 0.70)};
    case Role::HeaderEnd: return {rgb(0.60, 0.12, 0.87), rgb(0.60, 0.12, 0.87)};
    case Role::ChromeText: return {Qt::white, Qt::white};
    case Role::ChromeCurrentRow: return {rgb(0.69, 0.32, 0.87, 0.58), rgb(0.69, 0.32, 0.87, 0.58)};
    case Role::Slogan: return {rgb(1.0, 0.8, 0.38), rgb(1.0, 0.8, 0.38)};
    case Role::BadgeEnd: return {rgb(0.96, 0.37, 0.63), rgb(0.96, 0.37, 0.63)};
    case Role::HeroStart: return {rgb(0.27, 0.10, 0.59), rgb(0.27, 0.10, 0.59)};
    case Role::HeroEnd: return {rgb(0.61, 0.12, 0.76), rgb(0.61, 0.12, 0.76)};
    // The picker's pale lavender turns into a deep violet in the dark.
    case Role::PickerBackgroundStart: return {rgb(0.99, 0.97, 1.0), rgb(0.13, 0.11, 0.18)};
    case Role::PickerBackgroundMiddle: return {rgb(0.94, 0.91, 1.0), rgb(0.16, 0.12, 0.24)};
    case Role::PickerBackgroundEnd: return {rgb(0.99, 0.94, 0.99), rgb(0.15, 0.10, 0.20)};
    case Role::PickerHeaderStart: return {QColor(61, 13, 133), QColor(61, 13, 133)};
    case Role::PickerHeaderMiddle: return {QColor(115, 31, 199), QColor(115, 31, 199)};
    case Role::PickerHeaderEnd: return {QColor(77, 51, 214), QColor(77, 51, 214)};
    case Role::PickerText: return {rgb(0.15, 0.1, 0.35), rgb(0.93, 0.90, 1.0)};
    case Role::PickerName: return {QColor(110, 61, 173), QColor(196, 160, 245)};
    }
    // Reached only by a value outside the enumerators; it also gives every path a return value.
    return {Qt::black, Qt::white};
}

QPalette fixedPalette(bool dark) {
    struct Colours {
        QColor button, window, base, alternateBase, text;
    };
    // The values are positional and must follow the member order: button, window, base,
    // alternateBase, text. Window must also stay on its own side of the limit in isDarkPalette, or
    // Theme::of would read the palette as the other appearance.
    const Colours c = dark ? Colours{QColor(0x3a, 0x3a, 0x3c), QColor(0x1c, 0x1c, 0x1e), QColor(0x2c, 0x2c, 0x2e),
                                     QColor(0x32, 0x30, 0x3a), QColor(0xf2, 0xf2, 0xf7)}
                           : Colours{QColor(0xef, 0xef, 0xf4), QColor(0xf6, 0xf6, 0xf8), Qt::white,
                                     QColor(0xf4, 0xf2, 0xfa), QColor(0x1c, 0x1c, 0x1e)};
    // This constructor derives a full set of roles from the two colours; the calls below then
    // replace those that need exact values.
    QPalette palette(c.button, c.window);
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::AlternateBase, c.alternateBase);
    QColor disabledText = c.text;
    disabledText.setAlphaF(0.4f);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        // Without a group, setColor writes to all groups, so the Disabled colour has to be set
        // after it or it would be overwritten.
        palette.setColor(role, c.text);
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    return palette;
}

// Lightness runs from 0 to 255. The fixed dark window (28, 28, 30) gives 29 and the light one
// (246, 246, 248) gives 247, both far from the limit.
bool isDarkPalette(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

}  // namespace

// The match is exact and case-sensitive: "dark" or an empty text yields System.
Appearance appearanceForTheme(const QString& theme) {
    if (theme == QLatin1String("Light")) return Appearance::Light;
    if (theme == QLatin1String("Dark")) return Appearance::Dark;
    return Appearance::System;
}

// An empty optional equals neither number, so no answer falls through to GNOME just as 0 does. A
// portal answer of 2 wins even when GNOME says "prefer-dark".
bool DesktopScheme::prefersDark() const {
    if (portal == 1u) return true;
    if (portal == 2u) return false;
    // No portal, or one without a preference: GNOME may still have one.
    return gnome == QLatin1String("prefer-dark");
}

// Never returns System, and consults the desktop only when the stored theme doesn't force a
// choice.
Appearance resolvedAppearance(const QString& nuboTheme, const DesktopScheme& desktop) {
    const Appearance chosen = appearanceForTheme(nuboTheme);
    if (chosen != Appearance::System) return chosen;
    return desktop.prefersDark() ? Appearance::Dark : Appearance::Light;
}

Theme Theme::forSetting(const QString& nuboTheme, const DesktopScheme& desktop) {
    return forAppearance(resolvedAppearance(nuboTheme, desktop));
}

Theme Theme::forAppearance(Appearance appearance) {
    const bool dark = appearance == Appearance::Dark;
    QPalette palette = fixedPalette(dark);
    // Either side would do, since Accent has the same colour in both.
    const QColor accent = pairFor(Role::Accent).light;
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::Link, accent);
    return Theme(dark, std::move(palette));
}

// The flag is worked out from the palette, so the result follows whatever palette the widget has
// now; a null widget means the application's.
Theme Theme::of(const QWidget* widget) {
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    return Theme(isDarkPalette(palette), palette);
}

const Theme& Theme::light() {
    // Built on the first call and kept until the program ends, so the returned reference may be
    // held.
    static const Theme theme = forAppearance(Appearance::Light);
    return theme;
}

QColor Theme::color(Role role) const {
    const Pair pair = pairFor(role);
    return m_dark ? pair.dark : pair.light;
}

// Replaces the role's own alpha rather than scaling it: Separator at 0.5 is half opaque, not half
// of its usual 10%.
QColor Theme::color(Role role, double alpha) const {
    QColor result = color(role);
    result.setAlphaF(float(alpha));
    return result;
}

QColor Theme::named(AccentColor which) const {
    switch (which) {
    case AccentColor::purple: return m_dark ? QColor(199, 125, 255) : QColor(142, 61, 192);
    // Blue, orange and green borrow a role's pair, so changing Selection, Warning or Success
    // changes these accents too.
    case AccentColor::blue: return color(Role::Selection);
    case AccentColor::cyan: return m_dark ? QColor(100, 210, 255) : QColor(50, 173, 230);
    case AccentColor::pink: return m_dark ? QColor(255, 55, 95) : QColor(255, 45, 85);
    case AccentColor::orange: return color(Role::Warning);
    case AccentColor::indigo: return m_dark ? QColor(94, 92, 230) : QColor(88, 86, 214);
    case AccentColor::teal: return m_dark ? QColor(64, 200, 224) : QColor(48, 176, 199);
    case AccentColor::green: return color(Role::Success);
    }
    // For a value outside the enumerators. Purple has a case above, so the call recurses only
    // once.
    return named(AccentColor::purple);
}

// The order of the colours doesn't matter, and alpha is ignored. White on black gives (1 + 0.05) /
// (0 + 0.05) = 21; equal colours give 1.
double Theme::contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& color) {
        // Undoes the sRGB encoding, because the luminance weights apply to linear light.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Theme::readableOn(QColor ink, const QColor& ground, double ratio) {
    const bool lightGround = ground.lightnessF() >= 0.5;
    // An ink that already meets the ratio comes back unchanged. Each step divides or multiplies
    // the HSV value by 1.08, and the cap of 40 ends the loop when the ratio can't be reached.
    // Black shows why the white fallback is needed: zero times 1.08 stays zero.
    for (int step = 0; step < 40 && contrast(ink, ground) < ratio; ++step)
        ink = lightGround ? ink.darker(108) : ink.lighter(108);
    if (!lightGround && contrast(ink, ground) < ratio) ink = Qt::white;   // lighter() stalls near black
    return ink;
}

// Red, green and blue are written as 0 to 255 but alpha as a fraction, so black at alpha 26 ends
// in about 0.1. Each arg() fills the lowest-numbered marker left, which ties the call order to the
// channel order.
QString Theme::css(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

}  // namespace nubo
