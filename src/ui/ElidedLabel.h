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
    static QString elidedText(const QString& text, const QFont& font, int width, int maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString m_fullText;
    int m_maxLines = 1;
};

}  // namespace nubo
