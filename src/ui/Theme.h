#pragma once

#include "core/BuiltInCollections.h"
#include "core/Setting.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>
#include <utility>

class QWidget;

namespace nubo {

// The window's appearance from "nuboTheme": "Light" and "Dark" force one;
// every other value (the setting offers "System") follows the desktop.
enum class Appearance { Light, Dark, System };

Appearance appearanceForTheme(const QString& theme);

// What the desktop says about light and dark. Qt 6.4 has no colour-scheme
// hint, so "System" asks the desktop portal first ("color-scheme" of
// "org.freedesktop.appearance": 0 no preference, 1 dark, 2 light), then
// GNOME's own "color-scheme" setting ("default", "prefer-dark", "prefer-light").
struct DesktopScheme {
    std::optional<uint> portal;   // none while the portal has not answered, or without one
    QString gnome;                // empty without GNOME's setting

    bool prefersDark() const;
};

// Light or Dark: the stored choice, or under "System" the desktop's answer, light
// when nobody answers.
Appearance resolvedAppearance(const QString& nuboTheme, const DesktopScheme& desktop);

// The named colours of the product in their light and dark variants. Views ask
// for a role, never write a colour; sizes stay in each view's own constants.
class Theme {
public:
    enum class Role {
        Brand,                 // prominent buttons, accent icons, dashboard figures
        BrandInk,              // brand-coloured text and symbols on the workspace or a panel
        Accent,                // tint of the whole window and the floating picker
        OnAccent,              // text and symbols on Brand, Accent, AccentFill or SuccessFill fills
        AccentFill,            // the lighter purple of buttons and tiles that carry OnAccent
        WorkspaceBackground,   // behind the pages of the main window
        Panel,                 // cards and rows on the workspace
        Text,
        SecondaryText,
        Separator,          // hairlines and faint fills behind badges
        Selection,          // selection marks and informative tints
        Danger,             // delete actions and errors
        Warning,            // warning symbols and badges
        WarningText,        // warning messages, dark enough to read
        Success,            // granted and done marks
        SuccessText,        // success messages
        SuccessFill,        // the green of done buttons that carry OnAccent
        NoticeBackground,   // the notice capsule at the foot of the window
        NoticeText,
        ChromeTop,   // the sidebar's gradient, top to bottom
        ChromeMiddle,
        ChromeBottom,
        HeaderStart,   // the top bar's gradient, leading to trailing
        HeaderMiddle,
        HeaderEnd,
        ChromeText,         // text and symbols on the chrome gradients
        ChromeCurrentRow,   // behind the sidebar's current section
        Slogan,             // the golden lines of the chrome
        BadgeEnd,           // the monogram badge's gradient runs from Accent to this
        HeroStart,          // a page header's gradient, unless its section brings its own
        HeroEnd,
        PickerBackgroundStart,   // the floating picker's pale fill, corner to corner
        PickerBackgroundMiddle,
        PickerBackgroundEnd,
        PickerHeaderStart,   // the picker's header band, leading to trailing
        PickerHeaderMiddle,
        PickerHeaderEnd,
        PickerText,   // the query and the shortcut codes on the picker's pale fill
        PickerName,   // shortcut names in the picker
    };

    // The stored choice: "Light", "Dark" or anything else to follow the desktop.
    static inline const Setting<QString> setting{QStringLiteral("nuboTheme"), QStringLiteral("Light")};

    // The theme of "nuboTheme"; under System the desktop's scheme picks light or dark.
    static Theme forSetting(const QString& nuboTheme, const DesktopScheme& desktop);
    // System counts as Light here.
    static Theme forAppearance(Appearance appearance);
    // The theme a widget is shown in, read from its palette.
    static Theme of(const QWidget* widget);
    // The theme the application is shown in: windows of their own (sheets, the
    // floating picker) take it when they are built.
    static Theme current() { return of(nullptr); }
    // The light theme, for the chrome that keeps one look in every appearance.
    static const Theme& light();

    bool isDark() const { return m_dark; }
    QColor color(Role role) const;
    // `role` at opacity `alpha` (0..1).
    QColor color(Role role, double alpha) const;
    // One of the platform's named colours (the collection accents draw from them).
    QColor named(AccentColor which) const;
    // The application's palette: a fixed light or dark one for the Fusion style,
    // tinted with Accent.
    const QPalette& windowPalette() const { return m_palette; }

    // The contrast ratio of two opaque colours, 1 to 21, as the accessibility
    // guidelines define it (4.5 for text to read, 3 for a symbol).
    static double contrast(const QColor& a, const QColor& b);
    // `ink` darkened on a light ground, lightened on a dark one, until it reads
    // on `ground` at `ratio`.
    static QColor readableOn(QColor ink, const QColor& ground, double ratio = 4.5);

    // A colour as a style-sheet value ("rgba(r, g, b, a)").
    static QString css(const QColor& color);
    QString css(Role role) const { return css(color(role)); }
    QString css(Role role, double alpha) const { return css(color(role, alpha)); }

private:
    Theme(bool dark, QPalette palette) : m_dark(dark), m_palette(std::move(palette)) {}

    bool m_dark = false;
    QPalette m_palette;
};

}  // namespace nubo
