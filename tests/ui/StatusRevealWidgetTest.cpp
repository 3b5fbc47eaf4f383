#include "ui/StatusReveal.h"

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
