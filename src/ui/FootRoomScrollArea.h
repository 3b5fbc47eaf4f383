#pragma once

#include <QScrollArea>

namespace nubo {

// A scroll area that may sit in the window's lower trailing corner, under its
// floating buttons: its content scrolls on past its end until that end is
// above them (the room is the content widget's bottom contents margin).
class FootRoomScrollArea : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void leaveFootRoom();
};

}  // namespace nubo
