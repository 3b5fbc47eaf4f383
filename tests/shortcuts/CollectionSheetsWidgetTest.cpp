/*
 * Drives the collection and rename sheets through their real widgets: finds a button, field or box
 * by the name a user would know, clicks or types, then looks at the labels, the layout and what
 * the sheet's callbacks received. The callbacks stand in for the code that would store the result,
 * so they show both what is handed over and when. Tests that measure sizes or visibility first let
 * pending events and layouts run. The rules behind the sheets belong to their models; here the
 * concern is that the widgets reach them.
 */
#include "core/Defaults.h"
#include "shortcuts/sheets/BulkShortcutRenameSheet.h"
#include "shortcuts/sheets/CollectionAssignmentSheet.h"
#include "shortcuts/sheets/CollectionCategoryManagerSheet.h"
#include "shortcuts/sheets/CollectionManagerSheet.h"
#include "support/ButtonFit.h"
#include "support/LongChoices.h"
#include "support/MnemonicText.h"
#include "support/TestTime.h"
#include "ui/ElidedLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace nubo {
namespace {

// Returns the first T below root whose accessible name or text property equals name, or null,
// which tests also use to show that a widget is absent. Hidden widgets are found too. A line
// edit's text is what was typed, so it can match by content as well. Don't pass an empty name: it
// would match a widget that has no accessible name.
template <typename T>
T* named(QWidget* root, const QString& name) {
    for (T* widget : root->findChildren<T*>())
        if (widget->accessibleName() == name || widget->property("text").toString() == name) return widget;
    return nullptr;
}

// The label's whole text must match, not a part of it. Visibility is judged relative to root, so a
// label hidden inside the sheet does not count, whether or not the sheet itself is on screen.
bool showsText(QWidget* root, const QString& text) {
    QCoreApplication::processEvents();   // rebuilt rows are shown by a queued call
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && label->text() == text) return true;
    return false;
}

// The hidden collection has no box until it is asked for. Personal is ticked before Ideas, but the
// callback gets them in collection order.
TEST(CollectionSheets, AssignmentSheetPassesTickedNamesOnConfirmOnly) {
    // Optional, so that a callback that did not run differs from one that ran with an empty list.
    std::optional<QStringList> assigned;
    CollectionAssignmentSheet sheet({"Work", "Ideas", "Personal"}, {"Ideas"}, "Move selected shortcuts",
                                    "Move to selected collections", [&](const QStringList& names) { assigned = names; });
    sheet.show();
    auto* confirm = named<QPushButton>(&sheet, "Move to selected collections");
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_EQ(named<QCheckBox>(&sheet, "Ideas"), nullptr);

    named<QCheckBox>(&sheet, "Show hidden collections")->click();
    ASSERT_NE(named<QCheckBox>(&sheet, "Ideas"), nullptr);
    EXPECT_TRUE(showsText(&sheet, "Hidden"));
    named<QCheckBox>(&sheet, "Personal")->click();
    named<QCheckBox>(&sheet, "Ideas")->click();
    EXPECT_TRUE(showsText(&sheet, "2 selected"));
    confirm->click();
    EXPECT_EQ(assigned, QStringList({"Ideas", "Personal"}));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// A QLabel with a buddy reads "&" as the mark of a shortcut key and would not draw it. The text is
// therefore judged by what it shows, not compared with the name directly.
TEST(CollectionSheets, AssignmentSheetShowsAmpersandsInNamesAsWritten) {
    CollectionAssignmentSheet sheet({"Websites & URLs", "Live & dynamic"}, {}, "Move selected shortcuts",
                                    "Move to selected collections", [](const QStringList&) {});
    for (const QString name : {"Websites & URLs", "Live & dynamic"}) {
        QLabel* shown = nullptr;
        // The label is found through its buddy, the check box, since its raw text may differ from
        // the name.
        for (QLabel* label : sheet.findChildren<QLabel*>())
            if (label->buddy() == named<QCheckBox>(&sheet, name)) shown = label;
        ASSERT_NE(shown, nullptr) << name.toStdString();
        EXPECT_TRUE(showsLiterally(shown->text(), name)) << shown->text().toStdString();
    }
}

// Both callbacks run on Done, the names first and the hidden ones after, and the calls list
// records that order. Earlier clicks change the sheet's own state, so the saved names already lack
// Drafts and include Ideas.
TEST(CollectionSheets, ManagerSheetHandsBackNamesThenHiddenOnDone) {
    QStringList calls;
    QStringList saved;
    QStringList hidden;
    CollectionManagerSheet sheet(
        {"Personal", "Clients", "Drafts"}, {"Clients"}, {},
        [&](const QStringList& names) { calls << "save"; saved = names; },
        [&](const QStringList& names) { calls << "saveHidden"; hidden = names; });
    sheet.show();

    // A collection in use keeps its Delete button but disabled, while a built-in one has no such
    // button.
    EXPECT_FALSE(named<QPushButton>(&sheet, "Delete Clients")->isEnabled());
    EXPECT_EQ(named<QPushButton>(&sheet, "Delete Personal"), nullptr);
    named<QPushButton>(&sheet, "Delete Drafts")->click();
    named<QPushButton>(&sheet, "Hide Personal")->click();
    EXPECT_TRUE(showsText(&sheet, "HIDDEN"));

    auto* field = named<QLineEdit>(&sheet, "New collection name");
    auto* add = named<QPushButton>(&sheet, "Add");
    EXPECT_FALSE(add->isEnabled());
    QTest::keyClicks(field, "personal");
    add->click();
    EXPECT_TRUE(showsText(&sheet, "A collection with that name already exists."));
    // The refused name is still in the field, and typing would add to it: "personalIdeas".
    field->clear();
    QTest::keyClicks(field, "Ideas");
    add->click();
    EXPECT_EQ(field->text(), "");

    named<QPushButton>(&sheet, "Done")->click();
    EXPECT_EQ(calls, QStringList({"save", "saveHidden"}));
    EXPECT_EQ(saved, QStringList({"Personal", "Clients", "Ideas"}));
    EXPECT_EQ(hidden, QStringList({"Personal"}));
}

// The sheet opens with the keyboard in its name field, and a collection added
// below the rows in sight is scrolled into view.
TEST(CollectionSheets, ManagerSheetStartsInTheNameFieldAndShowsWhatItAdds) {
    // Thirty rows push a new one below the visible part of the list. The empty callbacks are
    // enough because Done is not pressed here.
    QStringList many;
    for (int index = 1; index <= 30; ++index) many << QStringLiteral("Project %1").arg(index);
    CollectionManagerSheet sheet(many, {}, {}, {}, {});
    sheet.show();
    // Qt reports a focus widget only while a window of the application is active, so the check
    // after this one would fail for the wrong reason without the wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    auto* field = named<QLineEdit>(&sheet, "New collection name");
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(field, "Zeta");
    QTest::keyClick(field, Qt::Key_Return);
    QWidget* row = nullptr;
    EXPECT_TRUE(test::waitFor([&] {
        // Looked up afresh at every poll, because the rows may be rebuilt in between and an old
        // pointer could then refer to a deleted row.
        row = nullptr;
        for (QWidget* each : sheet.findChildren<QWidget*>(QStringLiteral("collectionRow")))
            if (each->accessibleName() == QLatin1String("Zeta")) row = each;
        // Laid out at its full height, all of it in sight.
        return row && row->height() >= row->sizeHint().height() && row->visibleRegion().boundingRect() == row->rect();
    }, 2000)) << "the new row is out of sight";
}

// A category stored from a package may be a stranger's name of 700,000
// characters: its box cuts it short, in the box and in its list.
TEST(CollectionSheets, CategorySheetCutsAStrangersLongCategory) {
    Defaults defaults;
    const CollectionDefinition recipes{.name = "Recipes", .category = test::strangersLongName(700'000)};
    CollectionCategoryManagerSheet sheet({"Recipes"}, {recipes}, [](const QList<CollectionDefinition>&) {}, defaults);
    sheet.show();
    auto* picker = named<QComboBox>(&sheet, "Category of Recipes");
    ASSERT_NE(picker, nullptr);
    // The box still holds the whole name; the cutting concerns what is drawn, so the value that
    // would be saved stays complete.
    EXPECT_EQ(picker->currentText(), *recipes.category);
    test::expectLongChoiceCut(picker);
    // Compares the first 40 characters, which leaves the tooltip free to shorten a name of this
    // length further on.
    EXPECT_EQ(picker->toolTip().left(40), recipes.category->left(40));
    picker->setCurrentIndex(0);
    EXPECT_EQ(picker->toolTip(), "Category");   // its own again, with a choice it shows whole
}

// A collection's name may be a stranger's of thousands of characters: its row
// cuts it short, so the rows keep to the sheet's width and each category box in view.
TEST(CollectionSheets, CategorySheetCutsALongCollectionNameToItsRow) {
    Defaults defaults;
    // 27 characters repeated 112 times, 3,024 in all, far wider than a row can be.
    const QString name = QStringLiteral("Recipes from every kitchen ").repeated(112);
    CollectionCategoryManagerSheet sheet({name}, {}, [](const QList<CollectionDefinition>&) {}, defaults);
    sheet.show();
    auto* area = sheet.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    auto* picker = named<QComboBox>(&sheet, "Category of " + name);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return picker->isVisible() && area->widget()->width() > 0; }));
    // Showing the sheet leaves layout requests in the queue. They are delivered now so that the
    // widths read below are the settled ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A maximum of 0 means there is nothing to scroll sideways. The next checks confirm it from
    // the content's width and from the category box, which a name drawn whole would push out of
    // the viewport.
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(area->widget()->width(), area->viewport()->width());
    // The box's position is relative to its own parent, so it is mapped to the viewport before the
    // two rectangles are compared.
    const QRect pickerInView(picker->mapTo(area->viewport(), QPoint()), picker->size());
    EXPECT_TRUE(area->viewport()->rect().contains(pickerInView));

    // Found by its full text, because the drawn text is the shortened one and could not be matched
    // with the name. The accessible name has to stay whole for screen readers.
    ElidedLabel* shown = nullptr;
    for (auto* label : sheet.findChildren<ElidedLabel*>())
        if (label->fullText() == name) shown = label;
    ASSERT_NE(shown, nullptr) << "the name is shown whole";
    EXPECT_TRUE(shown->text().endsWith(u'…')) << shown->text().left(80).toStdString();
    EXPECT_EQ(shown->toolTip(), ElidedLabel::toolTipText(name));
    EXPECT_EQ(shown->accessibleName(), name);
}

// Work is built in, so it shows its fixed category as text and has no box. Done hands over a
// single definition, for Recipes, and stores the added category.
TEST(CollectionSheets, CategorySheetSavesPickedCategoryAndStoresAddedOnes) {
    Defaults defaults;
    std::optional<QList<CollectionDefinition>> saved;
    CollectionCategoryManagerSheet sheet({"Work", "Recipes"}, {},
                                         [&](const QList<CollectionDefinition>& list) { saved = list; }, defaults);
    sheet.show();
    EXPECT_EQ(named<QComboBox>(&sheet, "Category of Work"), nullptr);
    EXPECT_TRUE(showsText(&sheet, "System generated"));
    auto* picker = named<QComboBox>(&sheet, "Category of Recipes");
    ASSERT_NE(picker, nullptr);
    const int operations = picker->findText("Operations");
    ASSERT_GE(operations, 0);
    picker->setCurrentIndex(operations);
    // QComboBox sends activated when a user picks an entry, not when code sets the index, so the
    // signal is sent by hand to stand for the pick.
    emit picker->activated(operations);

    QTest::keyClicks(named<QLineEdit>(&sheet, "Add your own category\u2026"), "Travel");
    named<QPushButton>(&sheet, "Add category")->click();
    // The added category is not offered in the box that is already open.
    EXPECT_EQ(picker->findText("Travel"), -1);

    named<QPushButton>(&sheet, "Done")->click();
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->size(), 1);
    EXPECT_EQ(saved->first().name, "Recipes");
    EXPECT_EQ(saved->first().category, "Operations");
    EXPECT_EQ(defaults.stringList("wexaCustomCollectionCategories"), QStringList({"Travel"}));
}

// The prefix "my-" would turn "/hello" into "/my-hello", which an unselected shortcut holds, so
// the sheet shows the message, stays open and does not call back. With "our-" the same button
// succeeds, calls back once and closes the sheet as accepted.
TEST(CollectionSheets, RenameSheetShowsErrorsAndAppliesOnce) {
    Clip hello;
    hello.key = "/hello";
    hello.name = "Hello";
    int calls = 0;
    BulkRenameResult received;
    Clip taken;
    taken.key = "/my-hello";
    BulkShortcutRenameSheet sheet({hello}, {hello, taken}, [&](const BulkRenameResult& r) {
        ++calls;
        received = r;
    });
    sheet.show();
    auto* apply = named<QPushButton>(&sheet, "Apply to 1");
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(apply->isEnabled());
    auto* prefix = named<QLineEdit>(&sheet, "Prefix to add");
    ASSERT_NE(prefix, nullptr);
    QTest::keyClicks(prefix, "my-");
    ASSERT_TRUE(apply->isEnabled());
    apply->click();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(showsText(&sheet, BulkRenameModel::duplicateMessageFor("/my-hello")));

    named<QPushButton>(&sheet, "Codes and names")->click();
    EXPECT_TRUE(showsText(&sheet, "Name changes affect only the displayed shortcut name; they do not alter the "
                                  "expansion text or attachments."));
    // Emptied first, or the new prefix would be typed after the old one, as "my-our-".
    prefix->clear();
    QTest::keyClicks(prefix, "our-");
    apply->click();
    EXPECT_EQ(calls, 1);
    // With both targets chosen the prefix goes into the code after its slash and in front of the
    // name, whose capital letter stays.
    EXPECT_EQ(received.value(hello.id), (RenamedShortcut{"/our-hello", "our-Hello"}));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// The "Rename" segments show their words whole, chosen (bold) or not, and
// the last one keeps its right edge inside the sheet's column; one shortcut
// is counted as one.
TEST(CollectionSheets, BulkRenameSegmentsFitTheirWordsAndOneShortcutIsOne) {
    Clip hello;
    hello.key = "/hello";
    hello.name = "Hello";
    BulkShortcutRenameSheet sheet({hello}, {hello}, [](const BulkRenameResult&) {});
    sheet.show();
    EXPECT_TRUE(showsText(&sheet, "Apply one rename rule to all 1 selected shortcut. Shortcut codes keep their slash "
                                  "and file-type suffix."));
    // Tries each target as the chosen one and measures all the segments every time, since the bold
    // text of the chosen one is wider and can crowd its neighbours.
    for (const QString& target : BulkRenameModel::targets()) {
        SCOPED_TRACE(target.toStdString());
        named<QPushButton>(&sheet, target)->click();
        QCoreApplication::processEvents();
        // Applies the layout at once, so that the sizes below belong to the segment just chosen.
        sheet.layout()->activate();
        for (const QString& each : BulkRenameModel::targets()) {
            auto* segment = named<QPushButton>(&sheet, each);
            EXPECT_FALSE(test::cutsItsText(segment))
                << each.toStdString() << ": " << segment->width() << " of " << test::widthForText(segment);
            const QRect inSheet(segment->mapTo(&sheet, QPoint(0, 0)), segment->size());
            // The sheet's area inside its layout margins; a segment that runs into the margin
            // fails even if it is still within the window.
            const QRect column = sheet.layout()->contentsRect();
            EXPECT_TRUE(column.contains(inSheet)) << each.toStdString() << " ends at " << inSheet.right()
                                                  << " in a column ending at " << column.right();
        }
    }
}

// Return or keypad Enter in a sheet's field presses the button that field
// belongs to while it is enabled, and does nothing while it is not.
TEST(CollectionSheets, ReturnInAFieldPressesItsEnabledButton) {
    // Owns the dialog and a probe that tells whether the button took effect. The probes for the
    // collection sheets hold a plain pointer to the dialog, so they may be called only while it
    // lives.
    struct Sheet {
        std::unique_ptr<QDialog> dialog;
        std::function<bool()> pressed;
    };
    // One field, its button, and what to type to keep that button disabled or to enable it. Making
    // the sheet is left to a function, so that it exists only during its own turn of the loop.
    struct Case {
        const char* field;
        const char* button;
        const char* blocked;   // typed, the button stays disabled
        const char* value;
        Qt::Key key;
        std::function<Sheet()> make;
    };
    // Declared ahead of the sheets because the category sheet is given it and must not outlive it.
    Defaults defaults;
    Clip hello;
    hello.key = "/hello";
    hello.name = "Hello";
    // Shared by the callback and the probe, which count and read the same number.
    auto renamed = std::make_shared<int>(0);
    // The rename field's blocked text is empty rather than a blank, since a blank is a valid
    // prefix and would enable Apply. The other two fields treat a blank as no name.
    const Case cases[] = {
        {"Prefix to add", "Apply to 1", "", "my-", Qt::Key_Return,
         [&] {
             auto* sheet = new BulkShortcutRenameSheet({hello}, {hello}, [renamed](const BulkRenameResult&) { ++*renamed; });
             return Sheet{std::unique_ptr<QDialog>(sheet), [renamed] { return *renamed == 1; }};
         }},
        {"New collection name", "Add", " ", "Ideas", Qt::Key_Enter,
         [] {
             auto* sheet = new CollectionManagerSheet({"Personal"}, {}, {}, {}, {});
             return Sheet{std::unique_ptr<QDialog>(sheet), [sheet] { return showsText(sheet, "Ideas"); }};
         }},
        {"Add your own category\u2026", "Add category", " ", "Travel", Qt::Key_Return,
         [&] {
             // An added category is stored with "Done"; adding empties the field.
             auto* sheet = new CollectionCategoryManagerSheet({"Work"}, {}, {}, defaults);
             // An empty field is the sign of success. While the button is blocked the field holds
             // a blank, so the probe correctly says no at that point.
             return Sheet{std::unique_ptr<QDialog>(sheet), [sheet] {
                              return named<QLineEdit>(sheet, "Add your own category\u2026")->text().isEmpty();
                          }};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Sheet sheet = c.make();
        sheet.dialog->show();
        auto* field = named<QLineEdit>(sheet.dialog.get(), QString::fromUtf8(c.field));
        auto* button = named<QPushButton>(sheet.dialog.get(), c.button);
        ASSERT_TRUE(field && button);
        QTest::keyClicks(field, c.blocked);
        ASSERT_FALSE(button->isEnabled());
        // The first press comes while the button is disabled and must do nothing. Qt marks the
        // Enter key of the keypad with a modifier of its own, so the test sends it as a real
        // keypad would.
        QTest::keyClick(field, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_FALSE(sheet.pressed());
        // Removes the blocking blank, so that the value typed next stands alone.
        field->clear();
        QTest::keyClicks(field, c.value);
        ASSERT_TRUE(button->isEnabled());
        // The same key again, now with the button enabled, so the outcome depends on the button's
        // state and not on the key.
        QTest::keyClick(field, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(sheet.pressed());
    }
}

}  // namespace
}  // namespace nubo
