#pragma once

#include "ui/Theme.h"

namespace nubo {

// The appearance moved into the UI kit's Theme; this keeps the main window's
// callers working until they ask the Theme directly.
inline QPalette paletteFor(Appearance appearance, const QPalette& desktop) {
    return Theme::forAppearance(appearance, desktop).windowPalette();
}

}  // namespace nubo
