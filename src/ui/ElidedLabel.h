#pragma once

#include <QLabel>

namespace nubo {

// A label that shows at most `maxLines` lines of its text, ending the last one
// with "…", so a narrow window never cuts a word in half or widens the page.
// The whole text stays its accessible name and, once cut, its tooltip. One
// line keeps to one line's height; more lines wrap at word boundaries.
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
    void elide();

    QString m_fullText;
    int m_maxLines = 1;
    bool m_breakWords = false;
};

}  // namespace nubo
