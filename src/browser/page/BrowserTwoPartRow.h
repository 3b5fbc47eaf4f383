#pragma once

#include <QWidget>

class QBoxLayout;

namespace nubo {

// Two parts side by side while the width holds both at their natural widths,
// else the second under the first. Asks only for the wider part's minimum
// width, so a narrow page (the side panel, a small window) never pushes its
// controls over each other.
class BrowserTwoPartRow : public QWidget {
    Q_OBJECT
public:
    BrowserTwoPartRow(QWidget* first, QWidget* second, int spacing, QWidget* parent = nullptr);

    bool stacked() const;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    void fit();

    QBoxLayout* m_box = nullptr;
    QWidget* m_first = nullptr;
    QWidget* m_second = nullptr;
};

}  // namespace nubo
