/*
 * Shows the record sheet in a real window and fills it with key events, as a user would. The
 * record reaches the test through the save callback, so an empty `saved` means that saving was
 * refused, and error() then says why. Focus and geometry are read from the live widgets, so the
 * tests wait until the window is active or exposed before they rely on either.
 */
#include "collections/CollectionRecordEditor.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace nubo {
namespace {

// Finds an edit by its placeholder, and gives nullptr when none has it.
QLineEdit* lineNamed(QWidget* root, const QString& placeholder) {
    for (QLineEdit* edit : root->findChildren<QLineEdit*>())
        if (edit->placeholderText() == placeholder) return edit;
    return nullptr;
}

TEST(CollectionRecordEditor, TabFollowsTheVisibleFieldsSoEveryTypedValueLandsInItsField) {
    // The multiline field stands between two single-line ones on purpose: Tab has to move on from
    // it rather than be typed into its text.
    const CollectionDefinition clients{
        .name = "Clients",
        .fields = {CollectionFieldDefinition{.name = "Phone"},
                   CollectionFieldDefinition{.name = "Notes", .type = "Multiline text"},
                   CollectionFieldDefinition{.name = "City"}}};
    std::optional<CollectionRecord> saved;
    CollectionRecordEditor editor(clients, std::nullopt, {}, [&](const CollectionRecord& record) { saved = record; });
    editor.show();
    editor.activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));

    QLineEdit* name = lineNamed(&editor, "Record name");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    // Typed as a user fills the form: one value, Tab, the next value.
    const QStringList typed{"Asha", "ast", "555 0100", "Prefers mornings", "Pune"};
    for (const QString& text : typed) {
        // The text goes to whichever widget has the focus, not to a field looked up by name. A
        // wrong tab order therefore puts a value in the wrong field, and the checks at the end
        // show it.
        QWidget* field = QApplication::focusWidget();
        ASSERT_NE(field, nullptr) << text.toStdString();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    editor.saveRecord();
    ASSERT_TRUE(saved.has_value()) << editor.error().toStdString();
    EXPECT_EQ(saved->name, "Asha");
    EXPECT_EQ(saved->alias, "ast");
    EXPECT_EQ(saved->values.value("Phone"), "555 0100");
    EXPECT_EQ(saved->values.value("Notes"), "Prefers mornings");
    EXPECT_EQ(saved->values.value("City"), "Pune");
}

TEST(CollectionRecordEditor, ReturnInAFieldSavesTheRecord) {
    const CollectionDefinition clients{.name = "Clients", .fields = {CollectionFieldDefinition{.name = "City"}}};
    std::optional<CollectionRecord> saved;
    CollectionRecordEditor editor(clients, std::nullopt, {}, [&](const CollectionRecord& record) { saved = record; });
    editor.show();
    QLineEdit* name = lineNamed(&editor, "Record name");
    QLineEdit* alias = lineNamed(&editor, "Shortcut alias (e.g. ast)");
    ASSERT_TRUE(name && alias);
    QTest::keyClicks(name, "Asha");
    QTest::keyClicks(alias, "ast");
    // Return is pressed in the alias although "City" is still empty, so saving needs neither the
    // last field nor a value in it.
    QTest::keyClick(alias, Qt::Key_Return);
    ASSERT_TRUE(saved.has_value()) << editor.error().toStdString();
    EXPECT_EQ(saved->name, "Asha");
    EXPECT_EQ(saved->alias, "ast");
}

// The red error line takes room of its own: the sheet grows by it, so every
// field stays in sight and the fields never start to scroll.
TEST(CollectionRecordEditor, TheSheetGrowsForItsErrorAndKeepsEveryFieldInSight) {
    const CollectionDefinition clients{
        .name = "Clients",
        .fields = {CollectionFieldDefinition{.name = "Company"}, CollectionFieldDefinition{.name = "Email"},
                   CollectionFieldDefinition{.name = "Notes", .type = "Multiline text"},
                   CollectionFieldDefinition{.name = "Phone"}}};
    // Its alias in the same collection makes the save below fail and brings up the error line.
    const CollectionRecord taken{.collection = "Clients", .name = "Asha", .alias = "ast"};
    CollectionRecordEditor editor(clients, std::nullopt, {taken}, {});
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // A widget's visible region is clipped by its ancestors, so it equals the whole rectangle just
    // when no part is scrolled out of view. A name that matches no widget counts as not in sight.
    const auto inSight = [&editor](const QString& name) {
        for (QWidget* field : editor.findChildren<QWidget*>())
            if (field->accessibleName() == name) return field->visibleRegion().boundingRect() == field->rect();
        return false;
    };
    const auto scrolls = [&editor] {
        auto* scroll = editor.findChild<QScrollArea*>();
        return scroll && scroll->verticalScrollBar()->isVisible();
    };
    // Checked before the error too, so that a sheet already too small at the start is not blamed
    // on the error line.
    ASSERT_TRUE(inSight("Phone"));
    ASSERT_FALSE(scrolls());

    QTest::keyClicks(lineNamed(&editor, "Record name"), "Bea");
    QTest::keyClicks(lineNamed(&editor, "Shortcut alias (e.g. ast)"), "ast");
    editor.saveRecord();
    ASSERT_FALSE(editor.error().isEmpty());
    // Showing the label posts layout and resize events; they have to run before the geometry is
    // measured.
    QCoreApplication::processEvents();
    auto* error = editor.findChild<QLabel*>("sheetError");
    ASSERT_TRUE(error && error->isVisible());
    EXPECT_TRUE(inSight("Phone"));
    EXPECT_FALSE(scrolls());
    // The growth has a limit: the sheet must still fit the screen's usable area.
    EXPECT_LE(editor.height(), editor.screen()->availableGeometry().height());
}

}  // namespace
}  // namespace nubo
