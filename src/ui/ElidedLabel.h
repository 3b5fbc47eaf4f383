#pragma once

#include <QLabel>

namespace nubo {

// A label that shows at most `maxLines` lines of its text, ending the last one
// with "…", so a narrow window never cuts a word in half or widens the page.
// The whole text stays its accessible name and, once cut, its tooltip. One
// line keeps to one line's height; more lines wrap at word boundaries.
// Its text is often a stranger's (a name, a code, a title): only the part
// its lines could show is ever shaped, and one that turns direction is set
// apart on screen, in its accessible name and in its tool tip, so it turns
// only itself, never the "…" after it.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
    ElidedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_fullText; }
    int maxLines() const { return m_maxLines; }

    // `text` laid out at `width` in `font`, cut after `maxLines` lines.
    // With `breakWords`, a word wider than `width` is broken where it must be.
    static QString elidedText(const QString& text, const QFont& font, int width, int maxLines,
                              bool breakWords = false);
    // The whole graphemes of `text` that a line `width` wide could show in
    // `font`, and a little more: Qt shapes all of a text before it cuts it,
    // so a stranger's million-character name is cut to this first.
    static QString fittingPrefix(const QString& text, const QFont& font, int width);
    // `text` as a tool tip shows it: plain, at most a few thousand characters
    // (ending with "…" where cut) in lines of at most a hundred, its direction
    // marks kept inside it.
    static QString toolTipText(const QString& text);
    // `text` set apart (isolatedText) where it turns direction, so it turns
    // only itself; "…" cutting it short stays outside, where it reads.
    static QString setApart(const QString& text);

    // For text that may hold one long word (an address, a line of markup):
    // more lines break such a word to fit rather than let it set the width.
    void setBreakLongWords(bool breakWords);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static constexpr int minimumLineCharacters = 8;
    // The widest a line is measured for the size hint, the room a line has
    // before the label has a width of its own, and the longest tool tip.
    static constexpr int widestLine = 4096;
    static constexpr int toolTipCharacters = 3000;
    static constexpr int toolTipLineCharacters = 100;
    void elide();
    void measure();

    QString m_fullText;
    int m_maxLines = 1;
    bool m_breakWords = false;
    int m_wantedWidth = 0;   // the full text's advance, up to widestLine
};

}  // namespace nubo
