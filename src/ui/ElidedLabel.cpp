#include "ui/ElidedLabel.h"

#include "ui/IsolatedText.h"

#include <QEvent>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>

namespace nubo {

namespace {

const QString ellipsis = QStringLiteral("…");

// Texts this short are shaped whole: cutting them first would cost more than it saves.
constexpr qsizetype shortText = 256;
// Code units read per pixel of room: no grapheme that draws anything is
// narrower than a pixel for every four of its units.
constexpr qsizetype unitsPerPixel = 4;
// Lines measured at most, for callers that ask for every line there is.
constexpr int manyLines = 64;

// `text` cut after `size` code units at a grapheme boundary, "…" if it was cut.
QString cutAt(const QString& text, qsizetype size) {
    if (text.size() <= size) return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, QStringView(text).left(size + 1));
    graphemes.setPosition(size);
    qsizetype end = graphemes.isAtBoundary() ? size : graphemes.toPreviousBoundary();
    if (end <= 0) end = size - (text.at(size - 1).isHighSurrogate() ? 1 : 0);
    return text.left(end) + ellipsis;
}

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
    // Read as it is set apart on screen: plain as typed, a turned name isolated.
    setAccessibleName(isolatedText(text));
    measure();
    updateGeometry();
    elide();
}

QString ElidedLabel::fittingPrefix(const QString& text, const QFont& font, int width) {
    if (text.size() <= shortText) return text;
    const QFontMetrics metrics(font);
    // Past the width by the widest glyph, so the cut falls outside what is shown.
    const qsizetype room = std::max(0, width) + metrics.maxWidth();
    const qsizetype window = std::min(text.size(), room * unitsPerPixel + shortText);
    // The finder reads only the window: it too would otherwise read the whole text.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, QStringView(text).left(window));
    qsizetype end = 0;
    qsizetype advance = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0 && advance <= room; next = graphemes.toNextBoundary()) {
        if (next == window && window < text.size()) {
            // The window's last grapheme may go on past it; one that is the
            // whole window is cut where no surrogate pair is split.
            if (end == 0) end = window - (text.at(window - 1).isHighSurrogate() ? 1 : 0);
            break;
        }
        advance += metrics.horizontalAdvance(text.mid(end, next - end));
        end = next;
    }
    return text.left(end);
}

QString ElidedLabel::toolTipText(const QString& text) {
    // Plain, as every label shows a stranger's text, so a tool tip does not
    // wrap it: it is broken into lines a tool tip can hold, at a space where
    // a line has one.
    const QString cut = cutAt(text, toolTipCharacters);
    QStringList lines;
    for (QStringView rest : QStringView(cut).split(u'\n')) {
        while (rest.size() > toolTipLineCharacters) {
            qsizetype at = rest.left(toolTipLineCharacters + 1).lastIndexOf(u' ');
            const bool atSpace = at > 0;
            if (!atSpace) at = toolTipLineCharacters - (rest.at(toolTipLineCharacters - 1).isHighSurrogate() ? 1 : 0);
            lines << rest.left(at).toString();
            rest = rest.sliced(atSpace ? at + 1 : at);
        }
        lines << rest.toString();
    }
    return setApart(lines.join(u'\n'));
}

QString ElidedLabel::setApart(const QString& text) {
    // Qt's own cut keeps the direction marks of the part it cut off after its
    // "…": the isolate ends whatever they would have ended.
    qsizetype end = text.size();
    while (end > 0 && isDirectionControl(text.at(end - 1).unicode())) --end;
    const QStringView shown = QStringView(text).first(end);
    if (shown.endsWith(ellipsis)) return isolatedText(shown.chopped(ellipsis.size()).toString()) + ellipsis;
    return isolatedText(text);
}

QString ElidedLabel::elidedText(const QString& whole, const QFont& font, int width, int maxLines, bool breakWords) {
    const QFontMetrics metrics(font);
    // Before a label of many lines has a width, they are one screen's line.
    const int room = maxLines <= 1 ? width : width > 0 ? width * std::min(maxLines, manyLines) : widestLine;
    const QString shown = fittingPrefix(whole, font, room);
    // What was cut off still ends with "…", however much of the prefix fits.
    const QString text = shown.size() < whole.size() ? shown + ellipsis : whole;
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
// whole text, as far as a screen's line of it. More lines: the word-wrapped
// label's own hint for what it shows.
QSize ElidedLabel::sizeHint() const {
    const QSize shown = QLabel::sizeHint();
    if (m_maxLines > 1) return shown;
    return {shown.width() + m_wantedWidth - fontMetrics().horizontalAdvance(text()), shown.height()};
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
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measure();
        elide();
    }
}

// Once per text and font, not on every layout that asks for the hint.
void ElidedLabel::measure() {
    m_wantedWidth = fontMetrics().horizontalAdvance(fittingPrefix(m_fullText, font(), widestLine));
}

void ElidedLabel::elide() {
    const QString shown = elidedText(m_fullText, font(), contentsRect().width(), m_maxLines, m_breakWords);
    setToolTip(shown == m_fullText ? QString() : toolTipText(m_fullText));
    if (const QString set = setApart(shown); set != text()) QLabel::setText(set);
}

}  // namespace nubo
