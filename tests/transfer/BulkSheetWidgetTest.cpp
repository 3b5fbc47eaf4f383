/*
 * Checks two things of the bulk import sheet that need real widgets: how its collection menu draws
 * names and tick symbols, and how its text box treats Tab and Ctrl+Tab. Both tests give the model
 * an import that finishes at once, since neither starts one.
 */
#include "transfer/BulkSheet.h"

#include "support/MnemonicText.h"
#include "transfer/BulkSheetModel.h"
#include "ui/ManyLineBoxes.h"

#include <QAction>
#include <QImage>
#include <QLayout>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace nubo {
namespace {

TEST(BulkSheetWidget, CollectionMenuDrawsItsSymbolsAndNamesAsWritten) {
    BulkSheetModel model(
        QStringLiteral("ty, Thanks"), {"Personal", "Websites & URLs"},
        [](const QList<QStringList>&, bool, const QStringList&, std::function<void()> done) { done(); });
    BulkSheet sheet(model);
    auto* collections = sheet.findChild<QToolButton*>();
    ASSERT_NE(collections, nullptr);
    EXPECT_FALSE(collections->icon().isNull());   // "folder.badge.plus" before the label

    // Read afresh for every check, because ticking a collection changes the menu: two entries
    // become three. Separators are left out so that the indexes count entries alone.
    const auto entries = [&] {
        QList<QAction*> actions;
        for (QAction* action : collections->menu()->actions())
            if (!action->isSeparator()) actions << action;
        return actions;
    };
    ASSERT_EQ(entries().size(), 2);
    // The baseline for telling ticked from unticked. Icons are compared as 16 pixel images, since
    // what matters is what is drawn and not which icon object is used.
    const QImage unticked = entries()[0]->icon().pixmap(16).toImage();
    for (QAction* entry : entries()) EXPECT_FALSE(entry->icon().isNull()) << entry->text().toStdString();
    EXPECT_TRUE(showsLiterally(entries()[1]->text(), "Websites & URLs")) << entries()[1]->text().toStdString();

    entries()[1]->trigger();
    ASSERT_EQ(entries().size(), 3);                                   // with "Clear selection"
    EXPECT_NE(entries()[1]->icon().pixmap(16).toImage(), unticked);   // the ticked symbol
    EXPECT_EQ(entries()[0]->icon().pixmap(16).toImage(), unticked);
    EXPECT_TRUE(showsLiterally(collections->text(), "Websites & URLs")) << collections->text().toStdString();
    EXPECT_EQ(entries()[2]->text(), "Clear selection");
    EXPECT_FALSE(entries()[2]->icon().isNull());
}

// The rows split at tabs, but Tab moves on from every many-line box: Ctrl+Tab
// types the tab there, and the box says so; a box that splits at nothing types none.
TEST(BulkSheetWidget, CtrlTabTypesATabInTheRowsAndTabStillMovesOn) {
    // A QPlainTextEdit types a tab at the Tab key by default, so moving on has to be arranged.
    installManyLineBoxes();
    BulkSheetModel model(QString(), {}, [](const QList<QStringList>&, bool, const QStringList&, std::function<void()> done) {
        done();
    });
    BulkSheet sheet(model);
    // Gives Tab somewhere to go, and serves as the plain box that neither describes nor types a
    // tab.
    auto* other = new QPlainTextEdit(&sheet);
    sheet.layout()->addWidget(other);
    sheet.show();
    // A widget gets the keyboard focus only in an active window, and the focus checks below rely
    // on it.
    QApplication::setActiveWindow(&sheet);
    auto* rows = sheet.findChild<QPlainTextEdit*>();
    ASSERT_NE(rows, nullptr);
    // The search by type could just as well return the box added above; this makes sure it found
    // the sheet's own.
    ASSERT_NE(rows, other);
    EXPECT_TRUE(rows->accessibleDescription().contains("Ctrl+Tab types a tab")) << rows->accessibleDescription().toStdString();
    EXPECT_TRUE(other->accessibleDescription().isEmpty());

    rows->setFocus();
    QTest::keyClicks(rows, "ty");
    QTest::keyClick(rows, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(rows, "Thanks");
    EXPECT_EQ(rows->toPlainText(), "ty\tThanks");
    EXPECT_EQ(BulkSheetModel::rowsFromText(rows->toPlainText()), (QList<QStringList>{{"ty", "Thanks"}}));
    QTest::keyClick(rows, Qt::Key_Tab);
    EXPECT_FALSE(rows->hasFocus());
    EXPECT_EQ(rows->toPlainText(), "ty\tThanks");

    other->setFocus();
    QTest::keyClick(other, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(other->toPlainText().isEmpty());
}

}  // namespace
}  // namespace nubo
