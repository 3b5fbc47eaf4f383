#pragma once

#include <QListView>

namespace nubo {

// A list that sits in the window's lower trailing corner, under its floating
// buttons: it scrolls on past its last row until that row is above them.
class FootRoomListView : public QListView {
    Q_OBJECT
public:
    // The window's floating "+" above the voice button: their height, inset and a gap.
    static constexpr int floatingButtonsRoom = 160;

    using QListView::QListView;

    // How far past its last row the list scrolls where it is now in the window.
    int footRoom() const;

protected:
    void updateGeometries() override;
};

}  // namespace nubo
