/*
 * Turns a stored theme name into an appearance, and an appearance into the widget palette to paint
 * with, falling back to the desktop's own palette.
 */
#include "app/WindowAppearance.h"

namespace nubo {

// Matching is exact and case-sensitive: "Dark" gives Dark, while "dark", an empty string or an
// unknown name follows the desktop.
Appearance appearanceForTheme(const QString& theme) {
    if (theme == QLatin1String("Light")) return Appearance::Light;
    if (theme == QLatin1String("Dark")) return Appearance::Dark;
    return Appearance::System;
}

QPalette paletteFor(Appearance appearance, const QPalette& desktop) {
    switch (appearance) {
    case Appearance::System:
        return desktop;
    case Appearance::Light: {
        // The arguments are the button and window colours, from which Qt derives the other roles,
        // so the overrides below must come after.
        QPalette light(QColor(0xef, 0xef, 0xf4), QColor(0xf6, 0xf6, 0xf8));
        light.setColor(QPalette::Base, Qt::white);
        light.setColor(QPalette::AlternateBase, QColor(0xf4, 0xf2, 0xfa));
        light.setColor(QPalette::Text, QColor(0x1c, 0x1c, 0x1e));
        light.setColor(QPalette::WindowText, QColor(0x1c, 0x1c, 0x1e));
        light.setColor(QPalette::ButtonText, QColor(0x1c, 0x1c, 0x1e));
        // Fractions of one, not bytes: roughly 145, 41, 242, the same accent as in the dark
        // palette.
        light.setColor(QPalette::Highlight, QColor::fromRgbF(0.57, 0.16, 0.95));
        light.setColor(QPalette::HighlightedText, Qt::white);
        light.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
        return light;
    }
    case Appearance::Dark: {
        QPalette dark(QColor(0x3a, 0x3a, 0x3c), QColor(0x1c, 0x1c, 0x1e));
        dark.setColor(QPalette::Base, QColor(0x2c, 0x2c, 0x2e));
        dark.setColor(QPalette::AlternateBase, QColor(0x32, 0x30, 0x3a));
        dark.setColor(QPalette::Text, QColor(0xf2, 0xf2, 0xf7));
        dark.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf7));
        dark.setColor(QPalette::ButtonText, QColor(0xf2, 0xf2, 0xf7));
        dark.setColor(QPalette::Highlight, QColor::fromRgbF(0.57, 0.16, 0.95));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        dark.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
        return dark;
    }
    }
    // Reached only by a value that matches no case, which is then treated like System.
    return desktop;
}

}  // namespace nubo
