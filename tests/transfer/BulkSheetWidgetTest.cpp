#include "transfer/BulkSheet.h"

#include "support/MnemonicText.h"
#include "transfer/BulkSheetModel.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPushButton>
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

    const auto entries = [&] {
        QList<QAction*> actions;
        for (QAction* action : collections->menu()->actions())
            if (!action->isSeparator()) actions << action;
        return actions;
    };
    ASSERT_EQ(entries().size(), 2);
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

}  // namespace
}  // namespace nubo
