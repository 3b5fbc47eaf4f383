#include "ui/FocusInSight.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace nubo;

// Beside the browser panel a page is held at its left edge and may have its
// first Tab stops out of view to the right: the keyboard the program hands to
// the page goes to the first control the user sees there, and to the first of
// all once that one shows.
TEST(FocusInSight, TheProgramPutsTheKeyboardOnTheFirstControlInView) {
    QScrollArea area;
    area.resize(300, 200);
    auto* page = new QWidget;
    page->resize(900, 160);
    auto* create = new QPushButton("Create app", page);   // first in the Tab order, at the right
    create->setGeometry(760, 10, 120, 28);
    auto* search = new QLineEdit(page);
    search->setGeometry(10, 60, 200, 28);
    area.setWidget(page);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

    EXPECT_TRUE(focusFirstControl(page));
    EXPECT_EQ(area.focusWidget(), search) << "the keyboard went out of view";

    area.resize(1000, 200);
    EXPECT_TRUE(focusFirstControl(page));
    EXPECT_EQ(area.focusWidget(), create);
}
