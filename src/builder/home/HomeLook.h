#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>

namespace nubo {

// Sets a label's size, weight and colour directly: a style sheet per label
// costs a parse and a polish, which a grid of cards or a strip of tabs repeats
// for every label on every rebuild.
inline void setLabelLook(QLabel* label, int pixelSize, QFont::Weight weight, const QColor& color = {}) {
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
}

}  // namespace nubo
