#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPainter>

namespace nubo {

// A label drawn in its own colour. The page's style sheets decide label
// colours over any palette, and a style sheet per label costs a parse and a
// polish that a grid of cards or a strip of tabs repeats on every rebuild.
template <typename Base>
class Tinted : public Base {
public:
    using Base::Base;
    void setTint(const QColor& tint) {
        m_tint = tint;
        this->update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!m_tint.isValid()) return Base::paintEvent(event);
        QPainter painter(this);
        painter.setPen(m_tint);
        painter.setFont(this->font());
        int flags = int(this->alignment());
        if (this->wordWrap()) flags |= Qt::TextWordWrap;
        painter.drawText(this->contentsRect(), flags, this->text());
    }

private:
    QColor m_tint;
};

using TintedLabel = Tinted<QLabel>;

// Size and weight set directly on the label's font.
inline void setLabelLook(QLabel* label, int pixelSize, QFont::Weight weight) {
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
}

// Size, weight and colour of a tinted label.
template <typename Base>
void setLabelLook(Tinted<Base>* label, int pixelSize, QFont::Weight weight, const QColor& tint) {
    setLabelLook(static_cast<QLabel*>(label), pixelSize, weight);
    label->setTint(tint);
}

}  // namespace nubo
