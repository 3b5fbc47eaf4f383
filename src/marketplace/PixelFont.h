#pragma once

#include <QFont>

namespace nubo {

// `font` at a size in pixels and a weight: the pages give their text sizes in
// pixels, so they look the same on every screen density setting.
inline QFont pixelFont(QFont font, int pixelSize, QFont::Weight weight = QFont::Normal) {
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

}  // namespace nubo
