#pragma once

#include <QListView>

namespace nubo {

class FootRoomWatch;

// A list that may sit in the window's lower trailing corner, under its
// floating buttons: its rows keep out of their column, and it scrolls on past
// its last row until that row is above them.
class FootRoomListView : public QListView {
    Q_OBJECT
public:
    explicit FootRoomListView(QWidget* parent = nullptr);

protected:
    void updateGeometries() override;

private:
    void leaveFootRoom();

    FootRoomWatch* m_watch = nullptr;
};

}  // namespace nubo
