#pragma once

#include "core/BuiltInCollections.h"
#include "core/Setting.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <utility>

class QWidget;

namespace nubo {

// The window's appearance from "nuboTheme": "Light" and "Dark" force one;
// every other value (the setting offers "Follow macOS") follows the desktop.
enum class Appearance { Light, Dark, System };

Appearance appearanceForTheme(const QString& theme);

// The named colours of the product in their light and dark variants. Views ask
// for a role, never write a colour; sizes stay in each view's own constants.
class Theme {
public:
    enum class Role {
        Brand,                 // prominent buttons, accent icons, dashboard figures
        Accent,                // tint of the whole window and the floating picker
        OnAccent,              // text and symbols on Brand or Accent fills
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

    // The theme of "nuboTheme" over the desktop's palette; System reads light or
    // dark from the desktop's window colour.
    static Theme forSetting(const QString& nuboTheme, const QPalette& desktop);
    static Theme forAppearance(Appearance appearance, const QPalette& desktop);
    // The theme a widget is shown in, read from its palette.
    static Theme of(const QWidget* widget);
    // The light theme: the floating picker's look in every appearance.
    static const Theme& light();

    bool isDark() const { return m_dark; }
    QColor color(Role role) const;
    // `role` at opacity `alpha` (0..1).
    QColor color(Role role, double alpha) const;
    // One of the platform's named colours (the collection accents draw from them).
    QColor named(AccentColor which) const;
    // The palette to give the main window: the desktop's own under System, a
    // fixed light or dark one otherwise, tinted with Accent in both cases.
    const QPalette& windowPalette() const { return m_palette; }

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
