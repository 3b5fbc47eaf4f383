#pragma once

#include <QScrollArea>

namespace nubo {

// Holds a page that fills its column itself (it scrolls its own parts): the
// page takes the column's height, and its width, or its minimum width with a
// sideways bar when the column is narrower than the page can be.
class SidewaysScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit SidewaysScrollArea(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void fitPage();
};

}  // namespace nubo
