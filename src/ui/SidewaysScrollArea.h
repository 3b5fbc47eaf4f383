#pragma once

#include <QScrollArea>

class QScrollBar;

namespace nubo {

// Holds a page that fills its column itself (it scrolls its own parts): the
// page takes the column's height, and its width, or its minimum width with a
// sideways bar when the column is narrower than the page can be. The page
// opens at its left edge and stays there while its width settles, until the
// user moves it.
class SidewaysScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit SidewaysScrollArea(QWidget* parent = nullptr);

    // Scrolls the page to `x` for the program, as the user had left it.
    void scrollTo(int x);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void fitPage();

    bool m_movedByUser = false;
};

// Draws the thumb of a page's sideways bar as the part that stands out from
// its track. Beside the browser panel the thumb takes most of the bar, and
// drawn light on a grey groove it read as the groove, with the grey left over
// as a thumb at the other end.
void showSidewaysThumb(QScrollBar* bar);

}  // namespace nubo
