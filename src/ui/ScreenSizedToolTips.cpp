#include "ui/ScreenSizedToolTips.h"

#include "ui/ApplicationFilter.h"
#include "ui/ElidedLabel.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>

namespace nubo {

namespace {

const QString ellipsis = QStringLiteral("…");

// How Qt 6.4 sizes and lays a tool tip. It starts its default cursor's height
// below the pointer (no platform plugin here reports another) and a little to
// the right; one that does not fit below ends above the pointer instead, one
// that does not fit to the right ends left of it, and then it is pushed inside
// the screen, over the pointer if it must. A tip wider than the screen is
// wrapped at eighty average characters.
struct QtTip {
    static constexpr int cursorHeight = 16;
    static constexpr int aside = 2;
    static constexpr int flipUp = 24;
    static constexpr int flipLeft = 4;
    static constexpr int wrapCharacters = 80;
};

// Code units read per pixel of a line at most: no grapheme that draws anything
// is narrower than a pixel for every four of its units.
constexpr qsizetype unitsPerPixel = 4;
// Passes at most that cut the text again by the label's own measure.
constexpr int measurePasses = 3;

int cursorHeight(const QScreen* screen) {
    return qRound(QtTip::cursorHeight / screen->devicePixelRatio());
}

// The taller of the two rooms Qt may lay a tip in, below the pointer and above
// it: a tip no taller lies where Qt puts it, inside `area` and clear of the pointer.
int roomBeside(QPoint pointer, const QRect& area, int cursor) {
    const int below = area.y() + area.height() - (pointer.y() + cursor);
    const int above = pointer.y() + cursor - QtTip::flipUp - area.y();
    return std::clamp(std::max(below, above), 0, area.height());
}

QPoint placedBeside(QPoint pointer, QSize size, const QRect& area, int cursor) {
    QPoint at = pointer + QPoint(QtTip::aside, cursor);
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    if (at.x() + size.width() > right) at.rx() -= QtTip::flipLeft + size.width();
    if (at.y() + size.height() > bottom) at.ry() -= QtTip::flipUp + size.height();
    at.setX(std::clamp(at.x(), area.x(), std::max(area.x(), right - size.width())));
    at.setY(std::clamp(at.y(), area.y(), std::max(area.y(), bottom - size.height())));
    return at;
}

// What Qt adds to the label's size hint when it sizes a tip.
QSize qtExtra(const QLabel* tip) {
    const QFontMetrics metrics = tip->fontMetrics();
    return {1, metrics.descent() == 2 && metrics.ascent() >= 11 ? 1 : 0};
}

// What the label puts around its text: margins, indent and frame.
QSize chromeOf(const QLabel* tip) {
    int indent = tip->indent();
    if (indent < 0) indent = tip->frameWidth() ? tip->fontMetrics().horizontalAdvance(u'x') - 2 * tip->margin() : 0;
    const int around = 2 * tip->margin() + std::max(0, indent);
    const QMargins margins = tip->contentsMargins();
    return {around + margins.left() + margins.right(), around + margins.top() + margins.bottom()};
}

bool isLineBreak(QChar c) {
    return c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The code units of `line` (none of them a line break) that its first line
// `width` wide takes, the spaces it broke at included: broken at a space where
// it has one, anywhere else. Only a window of the line is laid out, grown
// while all of it fits on the one line.
qsizetype firstLineOf(QStringView line, const QFont& font, const QFontMetrics& metrics, int width) {
    const qsizetype widest = qsizetype(width) * unitsPerPixel + 256;
    qsizetype window = std::min(line.size(), qsizetype(2 * width / std::max(1, metrics.averageCharWidth()) + 16));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (;;) {
        QTextLayout layout(line.left(window).toString(), font);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(width);
        const qsizetype taken = first.textLength();
        layout.endLayout();
        if (taken < window || window == line.size()) return std::max<qsizetype>(1, taken);
        if (window >= widest) return window - (line.at(window - 1).isHighSurrogate() ? 1 : 0);
        window = std::min(line.size(), window * 2);
    }
}

// `text` in at most `lines` lines at most `width` wide, the last one ending
// with "…" where anything was left out. Only what could be shown is measured:
// a stranger's text may run to a million characters.
QString cutToLines(const QString& text, const QFont& font, int width, int lines) {
    const QFontMetrics metrics(font);
    QStringList shown;
    bool leftOut = false;
    QStringView rest(text);
    while (!leftOut) {
        const auto lineBreak = std::find_if(rest.begin(), rest.end(), isLineBreak);
        QStringView line = rest.left(lineBreak - rest.begin());
        do {
            if (shown.size() == lines) {
                leftOut = true;
                break;
            }
            const qsizetype taken = line.isEmpty() ? 0 : firstLineOf(line, font, metrics, width);
            QStringView piece = line.left(taken);
            if (taken < line.size())
                while (!piece.isEmpty() && piece.back().isSpace()) piece.chop(1);
            shown << piece.toString();
            line = line.sliced(taken);
        } while (!line.isEmpty());
        if (lineBreak == rest.end()) break;
        rest = rest.sliced(lineBreak - rest.begin() + 1);
    }
    if (leftOut) {
        const QString last = metrics.elidedText(shown.last() + ellipsis, Qt::ElideRight, width);
        shown.last() = last.endsWith(ellipsis) ? last : ellipsis;
    }
    return ElidedLabel::setApart(shown.join(u'\n'));
}

// Cuts each tool tip that Qt sizes too large for the room beside the pointer
// (or wider than the screen) to what fits there, and lays one it cut before it
// was shown where Qt lays a tip of its new size. Qt sizes a new tip while it
// is hidden and places it at once, so that tip's size arrives (a pending
// resize) and it is shown only afterwards, before it is mapped; a tip shown
// again while visible is resized at once and placed after, by Qt itself.
// Whether a tip fits is read from its text (the label's own measure, which Qt
// has just made) and the pointer, never from the tip's geometry, which the cut
// changes.
class ScreenSizedToolTips final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Resize && type != QEvent::Show) || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->windowType() != Qt::ToolTip || !widget->inherits("QTipLabel")) return false;
        auto* tip = static_cast<QLabel*>(widget);
        if (type == QEvent::Resize && !m_fitting) fit(tip);
        if (type == QEvent::Show && tip == m_unplaced) {
            m_unplaced = nullptr;
            place(tip);
        }
        return false;
    }

private:
    void fit(QLabel* tip) {
        const QString text = tip->text();
        QScreen* screen = tip->screen();
        if (text.isEmpty() || !screen || (tip->textFormat() != Qt::PlainText && Qt::mightBeRichText(text))) return;
        const QRect area = screen->geometry();
        const QSize room(area.width(), roomBeside(QCursor::pos(screen), area, cursorHeight(screen)));
        const QSize extra = qtExtra(tip);
        const QSize wanted = tip->sizeHint() + extra;
        if (wanted.width() <= room.width() && wanted.height() <= room.height()) return;

        const QFontMetrics metrics = tip->fontMetrics();
        const QSize chrome = chromeOf(tip);
        int width = room.width() - chrome.width() - extra.width();
        // A tip Qt wrapped keeps the width Qt wraps at.
        if (tip->wordWrap()) width = std::min(width, metrics.averageCharWidth() * QtTip::wrapCharacters - chrome.width());
        int lines = (room.height() - chrome.height() - extra.height() + metrics.leading()) /
                    std::max(1, metrics.lineSpacing());
        const QScopedValueRollback fitting(m_fitting, true);
        // Plain lines, each of which fits: Qt wraps none of them again.
        tip->setWordWrap(false);
        for (int pass = 0; pass < measurePasses; ++pass) {
            tip->setText(cutToLines(text, tip->font(), std::max(1, width), std::max(1, lines)));
            // The label's own measure of what it shows has the last word.
            const QSize over = tip->sizeHint() + extra - room;
            if ((over.width() <= 0 && over.height() <= 0) || (width <= 1 && lines <= 1)) break;
            width -= std::max(0, over.width());
            if (over.height() > 0) lines -= std::max(1, over.height() / std::max(1, metrics.lineSpacing()));
        }
        tip->resize(tip->sizeHint() + extra);
        if (!tip->isVisible()) m_unplaced = tip;
    }

    static void place(QLabel* tip) {
        QScreen* screen = tip->screen();
        if (!screen) return;
        tip->move(placedBeside(QCursor::pos(screen), tip->size(), screen->geometry(), cursorHeight(screen)));
    }

    bool m_fitting = false;
    QPointer<QLabel> m_unplaced;   // cut before it was shown: Qt placed it at its old size
};

}  // namespace

void installScreenSizedToolTips() {
    installApplicationFilter<ScreenSizedToolTips>();
}

}  // namespace nubo
