#pragma once

#include <QListView>

namespace nubo {

// A list that may sit in the window's lower trailing corner, under its
// floating buttons: it scrolls on past its last row until that row is above them.
class FootRoomListView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

protected:
    void updateGeometries() override;
};

}  // namespace nubo
