#pragma once

#include <QLabel>

namespace nubo {

// A one-line label that shortens its text with "…" to the width it is given
// and then shows the whole text as its tooltip, so a narrow window never cuts
// a word in half or widens the page.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString m_fullText;
};

}  // namespace nubo
