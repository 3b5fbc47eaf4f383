#pragma once

#include <QScrollArea>

namespace nubo {

class FootRoomWatch;

// A scroll area that may sit in the window's lower trailing corner, under its
// floating buttons: its content keeps out of their column and scrolls on past
// its end until that end is above them (the room is the content widget's
// trailing and bottom contents margins).
class FootRoomScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FootRoomScrollArea(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void leaveFootRoom();

    // How deep the content's resizes nest inside one another right now.
    int m_contentResizes = 0;
    bool m_barHeld = false;

    FootRoomWatch* m_watch = nullptr;
};

}  // namespace nubo
