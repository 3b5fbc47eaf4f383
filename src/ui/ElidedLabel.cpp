#include "ui/ElidedLabel.h"

#include <QEvent>

namespace nubo {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    m_fullText = text;
    updateGeometry();
    elide();
}

// The label's own hint (frame, margins and any style padding) for the whole text.
QSize ElidedLabel::sizeHint() const {
    const QSize shown = QLabel::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    return {shown.width() + metrics.horizontalAdvance(m_fullText) - metrics.horizontalAdvance(text()), shown.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int shortest = metrics.horizontalAdvance(m_fullText.left(3) + QStringLiteral("…"));
    const int chrome = QLabel::sizeHint().width() - metrics.horizontalAdvance(text());
    return {std::min(shortest + chrome, sizeHint().width()), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) elide();
}

void ElidedLabel::elide() {
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(0, contentsRect().width()));
    QLabel::setText(shown);
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}

}  // namespace nubo
