#include "support/ButtonFit.h"
#include "support/TestTime.h"
#include "support/WindowActivation.h"
#include "ui/SheetLook.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

using namespace nubo;

// A prominent button is laid out while disabled (nothing to act on yet) and
// enabled later without a new layout: it must still hold its whole text, in
// either order.
TEST(SheetLook, AProminentButtonHoldsItsTextAfterItsStateChanges) {
    for (const bool enabledFirst : {false, true}) {
        QWidget sheet;
        auto* row = new QHBoxLayout(&sheet);
        auto* button = new QPushButton(QStringLiteral("Download and review"), &sheet);
        button->setStyleSheet(prominentButtonStyle(&sheet));
        button->setEnabled(enabledFirst);
        row->addStretch(1);
        row->addWidget(button);
        sheet.show();
        sheet.layout()->activate();
        EXPECT_FALSE(test::cutsItsText(button)) << "first " << enabledFirst;

        button->setEnabled(!enabledFirst);
        QCoreApplication::processEvents();
        sheet.layout()->activate();
        EXPECT_FALSE(test::cutsItsText(button)) << button->width() << " of " << test::widthForText(button);
    }
}

// Rows built anew while the keyboard is on one of them: it comes back to the
// same control of the row now at that place, or of the last row when fewer
// are left, unless the user has moved it meanwhile.
TEST(SheetLook, RowsBuiltAnewGiveTheKeyboardBackToItsPlace) {
    const struct {
        int focusedRow;
        int rowsAfter;
        bool movedMeanwhile;
        int backTo;   // the row whose "Remove" has the keyboard; -1: where the user moved it
    } cases[] = {{1, 3, false, 1}, {2, 2, false, 1}, {1, 3, true, -1}};
    for (const auto& c : cases) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QPushButton(QStringLiteral("Before"), &window);
        column->addWidget(before);
        auto* rows = new QVBoxLayout;
        column->addLayout(rows);
        auto* after = new QPushButton(QStringLiteral("After"), &window);
        column->addWidget(after);
        const auto fill = [&](int count) {
            for (int i = 0; i < count; ++i) {
                auto* row = new QWidget(&window);
                auto* controls = new QHBoxLayout(row);
                controls->addWidget(new QPushButton(QStringLiteral("Edit %1").arg(i), row));
                controls->addWidget(new QPushButton(QStringLiteral("Remove %1").arg(i), row));
                rows->addWidget(row);
            }
        };
        const auto removeOf = [&](int row) {
            for (auto* button : window.findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Remove %1").arg(row) && button->isVisible()) return button;
            return static_cast<QPushButton*>(nullptr);
        };
        fill(3);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(test::waitUntilActiveItself(&window));
        removeOf(c.focusedRow)->setFocus(Qt::TabFocusReason);

        clearRows(rows);
        fill(c.rowsAfter);
        QWidget* expected = nullptr;
        if (c.movedMeanwhile) {
            expected = QApplication::focusWidget() == before ? after : before;
            expected->setFocus(Qt::TabFocusReason);
        } else {
            ASSERT_TRUE(test::waitFor([&] { return removeOf(c.backTo) != nullptr; }));
            expected = removeOf(c.backTo);
        }
        EXPECT_TRUE(test::waitFor([&] { return QApplication::focusWidget() == expected; }))
            << "row " << c.focusedRow << " of 3, then " << c.rowsAfter << " rows";
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), expected) << "row " << c.focusedRow << " of 3, then " << c.rowsAfter << " rows";
    }
}
