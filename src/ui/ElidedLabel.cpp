#include "ui/ElidedLabel.h"

#include <QEvent>
#include <QTextLayout>

namespace nubo {

namespace {

const QString ellipsis = QStringLiteral("…");

}  // namespace

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : ElidedLabel(text, 1, parent) {}

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), m_maxLines(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    if (m_maxLines == 1) setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    else setWordWrap(true);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    m_fullText = text;
    setAccessibleName(text);
    updateGeometry();
    elide();
}

QString ElidedLabel::elidedText(const QString& text, const QFont& font, int width, int maxLines, bool breakWords) {
    const QFontMetrics metrics(font);
    if (maxLines <= 1) return metrics.elidedText(text, Qt::ElideRight, std::max(0, width));
    if (width <= 0) return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    bool brokeInAWord = false;
    for (int index = 0;; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (index > 0 && !text.at(line.textStart() - 1).isSpace()) brokeInAWord = true;
        if (index == maxLines) {
            layout.endLayout();
            // What would have run on fills the last line, ending with "…".
            QString last = metrics.elidedText(text.mid(lastStart).simplified() + ellipsis, Qt::ElideRight, width);
            if (!last.endsWith(ellipsis)) last.append(ellipsis);
            lines.append(last);
            return lines.join(QLatin1Char('\n'));
        }
        if (index > 0) lines.append(text.mid(lastStart, line.textStart() - lastStart).trimmed());
        lastStart = line.textStart();
    }
    layout.endLayout();
    // A word wider than the label (a long address, a line of markup) is broken
    // where the layout broke it; the label itself would only break at spaces.
    if (!breakWords || !brokeInAWord) return text;
    lines.append(text.mid(lastStart).trimmed());
    return lines.join(QLatin1Char('\n'));
}

// One line: the label's own hint (frame, margins and any style padding) for the
// whole text. More lines: the word-wrapped label's own hint.
QSize ElidedLabel::sizeHint() const {
    const QSize shown = QLabel::sizeHint();
    if (m_maxLines > 1) return shown;
    const QFontMetrics metrics = fontMetrics();
    return {shown.width() + metrics.horizontalAdvance(m_fullText) - metrics.horizontalAdvance(text()), shown.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    if (m_maxLines > 1 && m_breakWords) {
        // The longest word does not set the width: it is broken to fit instead.
        const QSize label = QLabel::minimumSizeHint();
        return {std::min(label.width(), metrics.horizontalAdvance(QString(minimumLineCharacters, u'M'))), label.height()};
    }
    if (m_maxLines > 1) return QLabel::minimumSizeHint();
    const int shortest = metrics.horizontalAdvance(m_fullText.left(3) + ellipsis);
    const int chrome = QLabel::sizeHint().width() - metrics.horizontalAdvance(text());
    return {std::min(shortest + chrome, sizeHint().width()), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::setBreakLongWords(bool breakWords) {
    m_breakWords = breakWords;
    updateGeometry();
    elide();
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
    const QString shown = elidedText(m_fullText, font(), contentsRect().width(), m_maxLines, m_breakWords);
    setToolTip(shown == m_fullText ? QString() : m_fullText);
    if (shown != text()) QLabel::setText(shown);
}

}  // namespace nubo
