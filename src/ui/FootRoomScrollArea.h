#pragma once

#include <QPointer>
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
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void leaveFootRoom();
    // The room depends on where the area is in its window, which also changes
    // when a view around it scrolls or the window is resized: their moves and
    // resizes are watched too.
    void watchAncestors();

    QList<QPointer<QWidget>> m_ancestors;
};

}  // namespace nubo
