#include "ui/StatusReveal.h"

#include "ui/FootRoom.h"
#include "ui/FootRoomScrollArea.h"

#include "support/ScrollVisibility.h"
#include "support/TestTime.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace nubo;

// A status set below the fold scrolls into view once laid out, even when the
// page shows the line only after setting its text; the same text again, or an
// emptied line, leaves the user's scrolling alone.
TEST(StatusReveal, ANewStatusScrollsIntoView) {
    QScrollArea area;
    area.resize(400, 300);
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* tall = new QWidget(content);
    tall->setMinimumHeight(1200);
    column->addWidget(tall);
    auto* status = new QLabel(content);
    status->setWordWrap(true);
    status->hide();
    column->addWidget(status);
    area.setWidget(content);
    area.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(area.verticalScrollBar()->value(), 0);

    showStatus(status, "Output ready.");
    status->show();
    EXPECT_TRUE(nubo::test::waitFor([&] { return nubo::test::shownInItsScrollArea(status); }, 2000));

    area.verticalScrollBar()->setValue(0);
    showStatus(status, "Output ready.");
    showStatus(status, "");
    QCoreApplication::processEvents();   // where a scroll would have run
    QCoreApplication::processEvents();
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
    EXPECT_EQ(status->text(), "");
}

namespace {

// A window whose scrolling page holds a status line below the fold, at its end
// as the studio pages have it, or with more below it.
struct StatusBelowTheFold {
    QWidget window;
    FootRoomScrollArea* area = new FootRoomScrollArea(&window);
    QLabel* status = nullptr;

    explicit StatusBelowTheFold(Qt::WindowType kind = Qt::Window, int below = 0) {
        window.setWindowFlags(kind);
        window.resize(600, 400);
        area->setGeometry(window.rect());
        area->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* tall = new QWidget(content);
        tall->setMinimumHeight(900);
        column->addWidget(tall);
        status = new QLabel(content);
        column->addWidget(status);
        auto* rest = new QWidget(content);
        rest->setFixedHeight(below);
        column->addWidget(rest);
        area->setWidget(content);
        window.show();
        QCoreApplication::processEvents();
    }
    int statusBottom() const { return status->mapTo(&window, QPoint(0, status->height())).y(); }
    bool clearOfTheFloatingControls() const {
        return nubo::test::shownInItsScrollArea(status) &&
               statusBottom() <= window.height() - footRoom::floatingButtonsHeight;
    }
};

}  // namespace

// The window's floating buttons and its notice cover the foot of the page: a
// status brought into view ends above them, however many times it comes.
TEST(StatusReveal, AStatusEndsAboveTheFloatingControls) {
    StatusBelowTheFold page;
    showStatus(page.status, "Enter valid output dimensions.", 1);
    EXPECT_TRUE(nubo::test::waitFor([&] { return page.clearOfTheFloatingControls(); }, 2000)) << page.statusBottom();

    // Set again by its owner, the same text comes back into view; a refresh with
    // nothing new leaves the user's scrolling alone.
    page.area->verticalScrollBar()->setValue(0);
    showStatus(page.status, "Enter valid output dimensions.", 1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.area->verticalScrollBar()->value(), 0);
    showStatus(page.status, "Enter valid output dimensions.", 2);
    EXPECT_TRUE(nubo::test::waitFor([&] { return page.clearOfTheFloatingControls(); }, 2000)) << page.statusBottom();
}

// A sheet or a popup has no floating controls: its status comes only as far as
// the foot of its view.
TEST(StatusReveal, ASheetsStatusComesToTheFootOfItsView) {
    StatusBelowTheFold sheet(Qt::Dialog, 600);
    showStatus(sheet.status, "Preparing media…");
    EXPECT_TRUE(nubo::test::waitFor([&] { return nubo::test::shownInItsScrollArea(sheet.status); }, 2000));
    EXPECT_GT(sheet.statusBottom(), sheet.window.height() - footRoom::floatingButtonsHeight);
}
